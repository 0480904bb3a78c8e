/*
 * Runs a street pickup through being shown, taken and shown again, with one flag kept in step with
 * the item object and its collider. Enabling shows the item and starts the delayed registration;
 * the player's entry hides it, posts the pickup and starts the wait that ends in its return or its
 * destruction.
 */
#include "game/city/item_pickup_behaviour.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void ItemPickupBehaviour::Show(bool shown) {
    available_ = shown;
    if (itemObject) itemObject->SetActive(shown);
    if (itemCollder) itemCollder->SetEnabled(shown);
}

void ItemPickupBehaviour::OnEnable() {
    Show(true);
    StartRoutine(Register(), "ItemRegister");
}

engine::Routine ItemPickupBehaviour::Register() {
    co_await engine::WaitForSeconds(1.0);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_REGISTER, this,
                                                      DvPayload(itemType));
}

void ItemPickupBehaviour::OnTriggerEnter(engine::Collider& other) {
    // The first contact clears available_ through Show(false), so entering again before the
    // respawn posts nothing.
    if (!available_ || !other.CompareTag("Player")) return;
    if (pickupAudio) pickupAudio->Play();
    if (pickupParticle) pickupParticle->Play();
    Show(false);
    if (pilarParticle) pilarParticle->Stop();
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, this,
                                                      DvPayload(itemType));
    StartRoutine(Respawn(), "ItemRespawn");
}

engine::Routine ItemPickupBehaviour::Respawn() {
    co_await engine::WaitForSeconds(2.5);
    // The 2.5 s wait comes before this choice, so a respawnTime of 10 brings the item back 12.5 s
    // after the pickup.
    if (respawnTime <= 0) {
        runtime().Destroy(&gameObject());
        co_return;
    }
    co_await engine::WaitForSeconds(respawnTime);
    if (pilarParticle) pilarParticle->Play();
    Show(true);
}

}  // namespace vexor
