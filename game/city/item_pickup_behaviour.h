#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
#include "game/city/pickup_item_type.h"

namespace engine {
class AudioSource;
class Collider;
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace vexor {

/// A pickup lying in the street (milk, repair kit, cow, power-up). Enabled, it shows its item and registers it 1 s
/// later (GAMEMANAGER_ITEM_REGISTER); the player walking into its volume takes it (GAMEMANAGER_ITEM_PICKUP). It
/// comes back 2.5 s + `respawnTime` later, or is destroyed after 2.5 s when `respawnTime` is 0 or less.
class ItemPickupBehaviour : public engine::Component, public engine::ITriggerListener {
public:
    int itemID = 0;
    PickupItemType itemType = PickupItemType::SUSU_UHT_115;
    float respawnTime = 10;
    engine::AudioSource* pickupAudio = nullptr;
    engine::ParticleSystem* pickupParticle = nullptr;
    engine::ParticleSystem* pilarParticle = nullptr;
    engine::GameObject* itemObject = nullptr;
    engine::Collider* itemCollder = nullptr;

    bool available() const { return available_; }
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnEnable() override;

private:
    engine::Routine Register();
    engine::Routine Respawn();
    void Show(bool shown);
    bool available_ = false;
};

}  // namespace vexor
