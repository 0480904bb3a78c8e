#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class AudioClip;
class AudioSource;
class Collider2D;
class GameObject;
class ParticleSystem;
class Rigidbody2D;
}  // namespace engine

namespace vexor {

/// The glider: while a flight runs it climbs as long as any finger is on the screen and sinks otherwise; a trigger
/// tagged "Obstacles" ends the flight (VEXORGLIDER_GAME_END after 0.1 s). It observes VEXORGLIDER_GAME_START,
/// VEXORGLIDER_GAME_PAUSED (bool) and VEXORGLIDER_GAME_RESET while enabled. Its collider is on only while a
/// flight runs unpaused, so nothing can hit it during a pause or before the first start.
class VexorGliderBehaviour : public engine::Component, public engine::ITriggerListener2D {
public:
    // Configured.
    float upForce = 1.5f;
    float downForce = 1.0f;
    engine::Rigidbody2D* rbody = nullptr;
    engine::AudioSource* audioSource = nullptr;
    /// [0] the jet sound (looped), [1] the crash sound.
    std::vector<std::shared_ptr<const engine::AudioClip>> SFXClip;
    /// [0] the jet, [1] the crash.
    std::vector<engine::ParticleSystem*> particleEffects;
    engine::Collider2D* gliderCollider = nullptr;
    engine::GameObject* planeObject = nullptr;

    // Run-time.
    /// The velocity last set; its x stays 0, the scenery moves instead.
    engine::Vec2 tempVelocity;
    engine::Vec2 initialPosition;
    bool gameRunning = false;

    void OnTriggerEnter2D(engine::Collider2D& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void Observe(bool add);
    void OnStart(DvSender sender, const DvPayload& e);
    void OnPaused(DvSender sender, const DvPayload& e);
    void OnReset(DvSender sender, const DvPayload& e);
    engine::Routine Crash();
    void SetVelocity(engine::Vec2 velocity);
    void StopSound();
    void Particles(std::size_t index, bool play);
    int TouchCount() const;
};

}  // namespace vexor
