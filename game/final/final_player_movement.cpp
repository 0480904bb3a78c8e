/*
 * Runs the player's robot in the final arena from notifications, per-frame input and trigger
 * contacts. Messages and contacts set shared flags, and Update moves the robot while onIntro,
 * GameEnd and blockMoving are all false. Melee, the ranged attack and knock-back each raise
 * blockMoving; the combo-reset message or the end of a knock-back lowers it, so an attack relies
 * on a later message to free the robot.
 */
#include "game/final/final_player_movement.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"
#include "game/final/homing_missile.h"
#include "game/final/projectile_script.h"

namespace vexor {
namespace {
constexpr float kKnockbackDistance = 70;
constexpr float kKnockbackSeconds = 0.8f;
/// Where a shot leaves a model that has no right-hand bone: this high above its origin, this far in front.
constexpr float kShotHeight = 4, kShotAhead = 2;
}  // namespace

// A configured model must carry the Animator itself: if it has none the result is null, without a
// search of the children.
engine::Animator* Final_PlayerMovement::animator() const {
    return model ? model->GetComponent<engine::Animator>() : gameObject().GetComponentInChildren<engine::Animator>();
}

void Final_PlayerMovement::OnEnable() {
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnDisableMovement>(this), DvMessageCenter::DISABLE_MOVEMENT);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnEnableAttack>(this), DvMessageCenter::ENABLE_ATTACK);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnComboReset>(this),
                DvMessageCenter::ANIMATION_EVENT_COMBO_RESET);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnAttackParticle>(this),
                DvMessageCenter::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnAnimSpecific>(this), DvMessageCenter::START_ANIM_SPECIFIC);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnIntroDetail>(this), DvMessageCenter::INTRO_DETAIL);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnJoystick>(this), DvMessageCenter::VB_JOYSTICK_RAW);
    AddObserver(this, DvHandler::Of<&Final_PlayerMovement::OnHealthBarZero>(this), DvMessageCenter::HEALTHBAR_ZERO);
}

void Final_PlayerMovement::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnDisableMovement>(this),
                   DvMessageCenter::DISABLE_MOVEMENT);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnEnableAttack>(this), DvMessageCenter::ENABLE_ATTACK);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnComboReset>(this),
                   DvMessageCenter::ANIMATION_EVENT_COMBO_RESET);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnAttackParticle>(this),
                   DvMessageCenter::ANIMATION_EVENT_TRIGGER_PLAYER_ATKPARTICLE);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnAnimSpecific>(this),
                   DvMessageCenter::START_ANIM_SPECIFIC);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnIntroDetail>(this), DvMessageCenter::INTRO_DETAIL);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnJoystick>(this), DvMessageCenter::VB_JOYSTICK_RAW);
    RemoveObserver(this, DvHandler::Of<&Final_PlayerMovement::OnHealthBarZero>(this),
                   DvMessageCenter::HEALTHBAR_ZERO);
}

void Final_PlayerMovement::Update() {
    const float dt = runtime().time().deltaTime;
    if (onIntro || GameEnd || blockMoving) return;
    // The last stick value holds until another message replaces it, so the axes take over when
    // that value is zero. The stick is halved: at the default speed a stick vector of length 1
    // walks at 3 units per second, an axis at 1 walks at 6.
    engine::Vec2 input = joystick_ * 0.5f;
    if (input.SqrLength() == 0) {
        if (const auto* axes = runtime().FindService<engine::VirtualAxes>())
            input = {axes->GetAxis("Horizontal"), axes->GetAxis("Vertical")};
    }
    horizontal = input.x;
    vertical = input.y;
    engine::Vec3 direction = transform().right() * horizontal + transform().forward() * vertical;
    direction.y = 0;
    const float length = direction.Length();
    if (auto* a = animator()) a->SetFloat("CharaMovement", length);
    engine::Vec3 motion{};
    if (length >= 0.1f) {
        if (model) model->transform().SetRotation(engine::Quat::LookRotation(direction));
        motion = direction * speedMovement * dt;
    }
    // The root settles on the arena floor.
    motion.y = (0 - transform().localPosition().y) * std::min(1.0f, 10 * dt);
    // The settling closes 10 * dt of the height gap: at y = 5 and dt = 0.02 that is 20%, so
    // motion.y is -1. The cap at 1 keeps a long frame from overshooting the floor.
    MoveBy(motion);
}

void Final_PlayerMovement::MoveBy(engine::Vec3 motion) {
    auto* controller = gameObject().GetComponent<engine::CharacterController>();
    if (controller && controller->enabled())
        controller->Move(motion);
    else
        transform().Translate(motion);
}

void Final_PlayerMovement::OnJoystick(DvSender, const DvPayload& e) {
    if (const auto* v = e.TryGet<engine::Vec2>()) joystick_ = *v;
}

// This message acts as the attack request; movement stops because Melee raises blockMoving.
void Final_PlayerMovement::OnDisableMovement(DvSender, const DvPayload&) { Melee(); }

void Final_PlayerMovement::Melee() {
    // A further swing is refused until OnEnableAttack or OnComboReset clears blockAttackForDelay.
    // Accepted calls take currentState through 1, 2, 3 and 4; at 4 the test refuses more until the
    // reset.
    if (GameEnd || onIntro || currentState > 3 || blockAttackForDelay) return;
    blockAttackForDelay = true;
    blockMoving = true;
    engine::Animator* a = animator();
    if (onAttack) {
        ++currentState;
        runtime().log().Info("STATE UP");
    } else {
        onAttack = true;
        currentState = 1;
        if (a) a->SetTrigger("DoAttack");
    }
    if (a) a->SetInteger("CharaAttackState", currentState);
}

void Final_PlayerMovement::OnEnableAttack(DvSender, const DvPayload&) { blockAttackForDelay = false; }

// Returns to the state before the first swing, which also lifts the movement block that
// RangedAttack leaves in place.
void Final_PlayerMovement::OnComboReset(DvSender, const DvPayload&) {
    currentState = 0;
    onAttack = false;
    blockMoving = false;
    blockAttackForDelay = false;
    if (attackVolume) attackVolume->SetEnabled(false);
    if (auto* a = animator()) a->SetInteger("CharaAttackState", 0);
}

// An int payload switches the volume on (non-zero) or off (0); a payload without one flips it.
void Final_PlayerMovement::OnAttackParticle(DvSender, const DvPayload& e) {
    if (!attackVolume) return;
    const std::int32_t* on = e.TryGet<std::int32_t>();
    attackVolume->SetEnabled(on ? *on != 0 : !attackVolume->enabled());
}

// Code 0 begins the ranged attack, 1 releases the shot and 10 shows the charge effect.
// HomingMissile listens to the same message for 4.
void Final_PlayerMovement::OnAnimSpecific(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (!p) return;
    if (*p == 0 && !blockMoving && !GameEnd) {
        // Raised before the routine starts, so a second 0 during its wait is ignored.
        blockMoving = true;
        StartRoutine(RangedAttack());
    } else if (*p == 1) {
        FireShot();
    } else if (*p == 10 && ChargeEffect) {
        ChargeEffect->SetActive(true);
    }
}

engine::Routine Final_PlayerMovement::RangedAttack() {
    co_await engine::WaitForSeconds(0.2);
    if (EnemyTarget && model) {
        engine::Vec3 to = EnemyTarget->transform().position() - transform().position();
        to.y = 0;
        if (to.SqrLength() > 1e-6f) model->transform().SetRotation(engine::Quat::LookRotation(to));
    }
    if (auto* a = animator()) a->SetTrigger("DoAttackParticle");
}

void Final_PlayerMovement::FireShot() {
    if (ChargeEffect) ChargeEffect->SetActive(false);
    if (projectileTemplate.empty()) return;
    // Without the hand bone, a root at (10, 0, 5) whose model faces (0, 0, 1) fires from (10, 4,
    // 7).
    engine::Vec3 from;
    if (engine::GameObject* hand = gameObject().Find(std::string("Body/") + kRightHand))
        from = hand->transform().position();
    else
        from = transform().position() + engine::Vec3::Up() * kShotHeight +
               (model ? model->transform().forward() : transform().forward()) * kShotAhead;
    // Without a target the shot flies the way the robot faces.
    const engine::Vec3 aim = EnemyTarget ? EnemyTarget->transform().position() - from
                             : model      ? model->transform().forward()
                                          : transform().forward();
    const engine::Quat facing = aim.SqrLength() > 1e-6f ? engine::Quat::LookRotation(aim) : transform().rotation();
    engine::GameObject* shot = runtime().Instantiate(projectileTemplate, from, facing);
    auto* script = shot ? shot->GetComponent<ProjectileScript>() : nullptr;
    if (!script) {
        runtime().log().Error("final battle: the shot template \"" + projectileTemplate + "\" makes no shot");
        if (shot) runtime().Destroy(shot);
        return;
    }
    if (shotLayer >= 0) shot->SetLayer(shotLayer);
    // These values go in before StartMoving, which passes timeOff to the switch-off routine; a
    // later change would not alter this shot's lifetime.
    script->damage = shotDamage;
    script->movementSpeed = shotSpeed;
    script->timeOff = shotTimeOff;
    script->StartMoving();
    ++shotsFired;
}

void Final_PlayerMovement::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Shield")) {
        // Shield contacts during a push are ignored, so two Knockback routines do not pull at the
        // robot together.
        if (!knockedBack_) StartRoutine(Knockback());
    } else if (other.CompareTag("Missile")) {
        // The collider may sit on a child of the missile. If no HomingMissile is found, the
        // message still goes out with damage 0.
        HomingMissile* missile = other.gameObject().GetComponentInParent<HomingMissile>();
        const int damage = missile ? missile->damage : 0;
        PostNotification(this, DvMessageCenter::REDUCE_HEALTH_PLAYER, static_cast<std::int32_t>(damage));
        if (missile) missile->gameObject().SetActive(false);
    }
}

engine::Routine Final_PlayerMovement::Knockback() {
    knockedBack_ = true;
    blockMoving = true;
    if (auto* a = animator()) a->SetTrigger("GetKnockback");
    const engine::Vec3 from = transform().position();
    const engine::Vec3 to = from - transform().forward() * kKnockbackDistance;
    // Each frame aims at a point on the fixed line from start to end and moves by the difference
    // from the current position, so a shortfall is asked for again next frame. At t = 0.2 the
    // point is 17.5 units back; Clamp01 holds the last one at 70.
    for (float t = 0; t < kKnockbackSeconds;) {
        co_await engine::NextFrame();
        t += runtime().time().deltaTime;
        const engine::Vec3 want = from + (to - from) * engine::Clamp01(t / kKnockbackSeconds);
        engine::Vec3 motion = want - transform().position();
        motion.y = 0;
        MoveBy(motion);
    }
    blockMoving = false;
    knockedBack_ = false;
}

// A 1 starts the intro block and any other int lifts it; a payload without an int changes nothing.
void Final_PlayerMovement::OnIntroDetail(DvSender, const DvPayload& e) {
    if (const std::int32_t* p = e.TryGet<std::int32_t>()) onIntro = *p == 1;
}

// Either bar ends the fight, as the payload is not read. No method here clears GameEnd.
void Final_PlayerMovement::OnHealthBarZero(DvSender, const DvPayload&) { GameEnd = true; }

}  // namespace vexor
