/*
 * Gives chasing enemies a place around the player. A request carrying an enemy's name is matched
 * against the `crowdControl` table, where an empty string marks a free entry, and the reply goes
 * out with the slot's index and offset. Later messages free a slot by that index or switch a
 * despawned enemy off. Awake sizes the table, so it has to run before a request can get a slot.
 */
#include "game/final/final_enemy_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "game/city/observers.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

using M = DvMessageCenter;

void FinalEnemyManager::Awake() {
    random_ = runtime().FindService<engine::Random>();
    if (!random_) {
        ownRandom_ = std::make_unique<engine::Random>(1);
        random_ = ownRandom_.get();
    }
    // A negative `maxCrowd` would become a huge size in the cast, so it counts as zero; with an
    // empty table every request is answered with slot -1.
    crowdControl.assign(static_cast<std::size_t>(std::max(0, maxCrowd)), std::string());
}

void FinalEnemyManager::OnEnable() { Observe(true); }
void FinalEnemyManager::OnDisable() { Observe(false); }

void FinalEnemyManager::Observe(bool on) {
    using E = FinalEnemyManager;
    ObserveAll(on, {
                       {DvHandler::Of<&E::OnPlayerFound>(this), M::HACKNSLASH_AISTATE_PLAYER_FOUND},
                       {DvHandler::Of<&E::OnReleaseCrowd>(this), M::HACKNSLASH_BATTLE_ENEMY_RELEASECC},
                       {DvHandler::Of<&E::OnReturnToPool>(this), M::HACKNSLASH_BATTLE_ENEMY_RETURN2POOL},
                   });
}

void FinalEnemyManager::OnPlayerFound(DvSender, const DvPayload& e) {
    const auto* name = e.TryGet<std::string>();
    if (!name || name->empty()) return;
    // An enemy asking again keeps the slot it holds.
    auto slot = std::find(crowdControl.begin(), crowdControl.end(), *name);
    if (slot == crowdControl.end()) slot = std::find(crowdControl.begin(), crowdControl.end(), std::string());
    // The one shared record is rewritten for each answer, so both branches below set the index and
    // the offset; otherwise the previous enemy's values would go out.
    CCdata->name = *name;
    if (slot != crowdControl.end()) {
        const auto index = static_cast<std::size_t>(slot - crowdControl.begin());
        *slot = *name;
        CCdata->crowdID = static_cast<int>(index);
        CCdata->crowdPosOffset = index < offsetPos.size() ? offsetPos[index] : CrowdControlData{}.crowdPosOffset;
    } else {
        CCdata->crowdID = -1;
        CCdata->crowdPosOffset = {static_cast<float>(random_->Range(5, 7)), 0,
                                  static_cast<float>(random_->Range(5, 7))};
    }
    PostNotification(this, M::HACKNSLASH_AISTATE_CROWD_POS, DvPayload::Record(CCdata));
}

void FinalEnemyManager::OnReleaseCrowd(DvSender, const DvPayload& e) {
    const auto* slot = e.TryGet<std::int32_t>();
    // The range check also drops the -1 that an enemy without a slot was given.
    if (slot && *slot >= 0 && *slot < static_cast<int>(crowdControl.size())) crowdControl[*slot].clear();
}

void FinalEnemyManager::OnReturnToPool(DvSender, const DvPayload& e) {
    const auto* data = e.GetRecord<EnemyDespawnData>();
    if (!data) return;
    if (auto enemy = data->enemyObject.lock(); enemy && !enemy->IsDestroyed()) enemy->SetActive(false);
}

}  // namespace vexor
