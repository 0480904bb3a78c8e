/*
 * Animates the radius of a trigger collider from a coroutine, while a TriggerRelay on the same
 * object turns enter contacts into hit notifications. Awake prepares both parts, and the animation
 * event starts Grow. The flag growing_ links them: Grow sets it, the relay's callback posts only
 * while it holds, and a disable clears it.
 */
#include "game/city/special_sphere_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/city/trigger_relay.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

void SpecialSphereBehaviour::Awake() {
    sphere_ = gameObject().GetComponent<engine::SphereCollider>();
    if (!sphere_) {
        sphere_ = gameObject().AddComponent<engine::SphereCollider>();
        sphere_->SetIsTrigger(true);
    }
    sphere_->SetRadius(size);
    sphere_->SetEnabled(false);
    auto* relay = gameObject().GetComponent<TriggerRelay>();
    if (!relay) relay = gameObject().AddComponent<TriggerRelay>();
    relay->tag = "Enemy";
    relay->onEnter = [this](engine::GameObject& enemy) {
        if (growing_)
            PostNotification(this, DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_GOT_HIT_SPC, DvPayload(enemy.name()));
    };
}

void SpecialSphereBehaviour::OnEnable() {
    AddObserver(this, DvHandler::Of<&SpecialSphereBehaviour::OnSphere>(this),
                DvMessageCenter::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSPHERE);
}

void SpecialSphereBehaviour::OnDisable() {
    RemoveObserver(this, DvHandler::Of<&SpecialSphereBehaviour::OnSphere>(this),
                   DvMessageCenter::ANIMATION_EVENT_TRIGGER_PLAYER_SPATKSPHERE);
    // Clearing the flag here lets a later event start a new growth even if this disable came in
    // the middle of one.
    growing_ = false;
    if (sphere_) sphere_->SetEnabled(false);
}

void SpecialSphereBehaviour::OnSphere(DvSender, const DvPayload&) {
    // An event during a growth is dropped; it neither restarts nor extends the running one.
    if (!growing_) StartRoutine(Grow());
}

engine::Routine SpecialSphereBehaviour::Grow() {
    growing_ = true;
    sphere_->SetRadius(size);
    sphere_->SetEnabled(true);
    double elapsed = 0;
    while (elapsed < growthSpeed) {
        co_await engine::NextFrame{};
        elapsed += runtime().time().deltaTime;
        // growthSpeed is a duration: with the defaults, 0.3 of 0.6 seconds gives t = 0.5 and a
        // radius of 0.5 + 7.5 * 0.5 = 4.25.
        const float t = growthSpeed > 0 ? static_cast<float>(elapsed / growthSpeed) : 1.0f;
        sphere_->SetRadius(engine::Lerp(size, maxSize, t));
    }
    // One physics step at full size, so the last growth is seen before it hides.
    co_await engine::WaitForSeconds(runtime().time().fixedDeltaTime);
    sphere_->SetRadius(size);
    sphere_->SetEnabled(false);
    growing_ = false;
}

}  // namespace vexor
