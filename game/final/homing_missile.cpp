/*
 * Carries a boss missile through two phases, told apart by endInit and ableMove. Init readies it
 * and starts the glide, during which Update keeps it facing the target; the launch message then
 * sets ableMove and FixedUpdate takes over steering and speed. Disabling clears both flags, so a
 * reused missile needs Init again before it can launch.
 */
#include "game/final/homing_missile.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {
namespace {
/// Missiles aim at the middle of the player's body, not at its feet.
constexpr float kAimHeight = 3;
}  // namespace

void HomingMissile::Init(engine::GameObject* newTarget, bool left, bool always) {
    target = newTarget;
    isLeft = left;
    alwaysHooming = always;
    ableMove = false;
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) {
        // Kinematic during the glide, because the routine sets the position directly and physics
        // must not move the body as well.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        body->SetVelocity({});
    }
    // Ends a glide left from an earlier Init, which would compete with the new one for the
    // position.
    StopAllRoutines();
    StartRoutine(GlideToLaunchPoint());
    endInit = true;
}

void HomingMissile::OnEnable() {
    AddObserver(this, DvHandler::Of<&HomingMissile::OnAnimSpecific>(this), DvMessageCenter::START_ANIM_SPECIFIC);
}

void HomingMissile::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&HomingMissile::OnAnimSpecific>(this), DvMessageCenter::START_ANIM_SPECIFIC);
    ableMove = false;
    endInit = false;
    gliding_ = false;
}

engine::Routine HomingMissile::GlideToLaunchPoint() {
    co_await engine::WaitUntil([this] { return endInit; });
    engine::GameObject* point = isLeft ? spawnLeft : spawnRight;
    // Without a launch point the missile waits where it stands and can still be launched.
    if (!point) co_return;
    gliding_ = true;
    const engine::Vec3 from = transform().position();
    for (float t = 0; t < 1 && !ableMove;) {
        co_await engine::NextFrame();
        t += runtime().time().deltaTime;
        const float k = engine::Clamp01(t);
        // The point's position is read each frame, so the glide follows a moving launcher: at t =
        // 0.25 the missile is a quarter of the way from its start to where the point is now.
        transform().SetPosition(from + (point->transform().position() - from) * k);
    }
    gliding_ = false;
}

void HomingMissile::OnAnimSpecific(DvSender, const DvPayload& e) {
    const std::int32_t* p = e.TryGet<std::int32_t>();
    if (p && *p == 4 && endInit && !ableMove) Launch();
}

void HomingMissile::Launch() {
    // Must come first, since the launch velocity follows the new facing.
    FaceTarget();
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->SetVelocity(transform().forward() * movementSpeed);
    }
    ableMove = true;
}

void HomingMissile::FaceTarget() {
    if (!target) return;
    const engine::Vec3 to = target->transform().position() + engine::Vec3::Up() * kAimHeight - transform().position();
    if (to.SqrLength() > 1e-6f) transform().SetRotation(engine::Quat::LookRotation(to));
}

void HomingMissile::Update() {
    if (!ableMove && endInit) FaceTarget();
}

void HomingMissile::FixedUpdate() {
    if (!ableMove) return;
    if (target) {
        const engine::Vec3 aim = target->transform().position() + engine::Vec3::Up() * kAimHeight;
        const engine::Vec3 to = aim - transform().position();
        // Without alwaysHooming the missile stops turning within the range and flies straight on.
        // At the default 2.5 degrees per step, a 90 degree turn takes 36 steps.
        if ((alwaysHooming || to.Length() > kHomingRange) && to.SqrLength() > 1e-6f)
            transform().SetRotation(engine::Quat::RotateTowards(transform().rotation(), engine::Quat::LookRotation(to),
                                                                angleChangingSpeed));
    }
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>())
        body->SetVelocity(transform().forward() * movementSpeed);
    else
        transform().Translate(transform().forward() * movementSpeed * runtime().time().deltaTime);
}

void HomingMissile::OnTriggerEnter(engine::Collider& other) {
    // Ground contact before launch is ignored, so a glide may brush the terrain.
    if (ableMove && other.CompareTag("Terrain")) gameObject().SetActive(false);
}

}  // namespace vexor
