#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// A boss missile: glides in 1 s from where it appears to its launch point, faces the player there, and flies
/// when the boss's animation launches it, turning towards the player by `angleChangingSpeed` degrees per physics
/// step (always, or while farther than 130). Touching the ground while flying switches it off; the player
/// switches it off when it is hit.
class HomingMissile : public engine::Component, public engine::ITriggerListener {
public:
    static constexpr float kHomingRange = 130;

    engine::GameObject* target = nullptr;
    float angleChangingSpeed = 2.5f;
    float movementSpeed = 40;
    bool isLeft = false;
    bool endInit = false;
    bool alwaysHooming = false;
    int damage = 120;
    engine::GameObject* spawnLeft = nullptr;
    engine::GameObject* spawnRight = nullptr;
    bool ableMove = false;

    /// Sets it up for a new flight from where it stands now (a reused missile starts over).
    void Init(engine::GameObject* newTarget, bool left, bool always);
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    engine::Routine GlideToLaunchPoint();
    void Launch();
    void FaceTarget();
    void OnAnimSpecific(DvSender sender, const DvPayload& e);

    bool gliding_ = false;
};

}  // namespace vexor
