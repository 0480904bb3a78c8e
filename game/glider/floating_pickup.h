#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d_types.h"
#include "engine/ui/tween.h"

namespace engine {
class AudioSource;
class Collider2D;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace vexor {

/// An item on a 2D course that floats 1 unit down and back (ease in-out sine, ping-pong, 2 or 3 s each way, drawn
/// per enabling) and is picked once by an object tagged "Player": `OnPicked` says what it gives, then its collider
/// goes off, its sound and particles play, its picture hides, and 2 s later the item deactivates. Activating it
/// again makes it whole.
class FloatingPickup : public engine::Component, public engine::ITriggerListener2D {
public:
    static constexpr float kBobDistance = 1.0f;
    static constexpr float kHideSeconds = 2.0f;

    // Configured.
    engine::AudioSource* pickupAudio = nullptr;
    engine::ParticleSystem* pickupParticle = nullptr;
    engine::SpriteRenderer* itemPicture = nullptr;
    engine::Collider2D* itemCollder = nullptr;

    // Run-time.
    /// Local position, recorded when the item wakes.
    engine::Vec3 defaultPosition;
    bool picked = false;

    void OnTriggerEnter2D(engine::Collider2D& other) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Posts what the item gives.
    virtual void OnPicked() = 0;

private:
    engine::Routine HideLater();
    engine::TweenHandle bob_;
};

}  // namespace vexor
