#include "game/final/projectile_script.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void ProjectileScript::StartMoving() {
    ableToMove = true;
    hit_ = false;
    StartRoutine(SwitchOffAfter(timeOff));
}

void ProjectileScript::OnDisable() { ableToMove = false; }

void ProjectileScript::FixedUpdate() {
    if (ableToMove) transform().Translate(transform().forward() * movementSpeed);
}

void ProjectileScript::OnTriggerEnter(engine::Collider& other) {
    // One hit per shot: it may touch the shield and the boss inside it in the same step.
    if (hit_ || !ableToMove) return;
    if (other.CompareTag("Shield"))
        PostNotification(this, DvMessageCenter::REDUCE_SHIELD_ENEMY, static_cast<std::int32_t>(damage));
    else if (other.CompareTag("Enemy"))
        PostNotification(this, DvMessageCenter::REDUCE_HEALTH_ENEMY, static_cast<std::int32_t>(damage / 4));
    else if (other.CompareTag("Minibos_Final"))
        PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT, DvPayload(other.gameObject().name()));
    else
        return;
    hit_ = true;
    ableToMove = false;
    if (!HitAttack.empty()) runtime().Instantiate(HitAttack, transform().position());
    StartRoutine(SwitchOffAtEndOfFrame());
}

engine::Routine ProjectileScript::SwitchOffAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Each attack makes a new shot, so a shot switched off is done with.
    runtime().Destroy(&gameObject());
    gameObject().SetActive(false);
}

engine::Routine ProjectileScript::SwitchOffAtEndOfFrame() {
    co_await engine::EndOfFrame();
    runtime().Destroy(&gameObject());
    gameObject().SetActive(false);
}

}  // namespace vexor
