#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
}  // namespace engine

namespace vexor {

/// The player's robot in the arena: moves with the joystick (or the keyboard axes), melee combos on the attack
/// button, the ranged shot when the manager asks for it, knock-back from the shield and damage from missiles.
class Final_PlayerMovement : public engine::Component, public engine::ITriggerListener {
public:
    static constexpr const char* kRightHand = "Bone_R_Hand_001";

    // Configured.
    float speedMovement = 6;
    engine::GameObject* model = nullptr;  ///< The visual model: turns to face the way it walks.
    engine::GameObject* ChargeEffect = nullptr;
    engine::GameObject* EnemyTarget = nullptr;
    engine::Collider* attackVolume = nullptr;
    std::string projectileTemplate;
    int shotDamage = 100;
    float shotSpeed = 2;
    float shotTimeOff = 3;
    /// The physics layer of the shots; negative: the template's own.
    int shotLayer = -1;

    // State.
    float horizontal = 0;
    float vertical = 0;
    bool GameEnd = false;
    bool blockMoving = false;
    bool onIntro = false;
    int currentState = 0;  ///< The combo step.
    bool blockAttackForDelay = false;
    bool onAttack = false;
    int shotsFired = 0;

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Animator* animator() const;
    /// Through the character controller when there is one, so walls and the boss stop the robot.
    void MoveBy(engine::Vec3 motion);
    void Melee();
    void FireShot();
    engine::Routine RangedAttack();
    engine::Routine Knockback();

    void OnDisableMovement(DvSender sender, const DvPayload& e);
    void OnEnableAttack(DvSender sender, const DvPayload& e);
    void OnComboReset(DvSender sender, const DvPayload& e);
    void OnAttackParticle(DvSender sender, const DvPayload& e);
    void OnAnimSpecific(DvSender sender, const DvPayload& e);
    void OnIntroDetail(DvSender sender, const DvPayload& e);
    void OnJoystick(DvSender sender, const DvPayload& e);
    void OnHealthBarZero(DvSender sender, const DvPayload& e);

    engine::Vec2 joystick_;
    bool knockedBack_ = false;
};

}  // namespace vexor
