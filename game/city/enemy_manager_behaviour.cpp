/*
 * Hands enemies and bosses to the level and gives chasing enemies their places around the player,
 * mostly in answer to notifications. SetupEnemyData stores the template and scaled statistics that
 * OnRequest and BossSpawn read later, so it has to run before either. A hotspot made by
 * AddEnemyHotSpot is known by its number: a request carries that number, and the reply carries it
 * back with a disabled enemy from the pool or from MakeEnemy. The found, lost and release
 * notifications keep two separate records, the crowd slots and the list of chasers, both keyed by
 * enemy name.
 */
#include "game/city/enemy_manager_behaviour.h"

#include <algorithm>

#include "engine/animation/animation_library.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/city/dravimoor_rvo_movement.h"
#include "game/city/enemy_hotspot_behaviour.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/fighter_layers.h"
#include "game/city/fighter_stats.h"
#include "game/city/observers.h"
#include "game/city/trigger_relay.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

using M = DvMessageCenter;

// Each part is added only if the fighter lacks it, so a template's own body, collider or agent
// keeps its settings, and a second call adds no duplicates.
void CompleteFighter(engine::GameObject& fighter) {
    UseFighterLayers(fighter.runtime());
    fighter.SetLayer(FighterLayers::Enemy);
    if (!fighter.GetComponentInChildren<engine::Animator>(true)) {
        const auto* library = fighter.runtime().FindService<engine::AnimationLibrary>();
        // Without the library or the controller the fighter simply stays without an animator.
        if (auto controller = library ? library->FindController("CityEnemyAnimator") : nullptr)
            fighter.AddComponent<engine::Animator>(std::move(controller));
    }
    if (!fighter.GetComponent<engine::Rigidbody>()) fighter.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    if (!fighter.GetComponent<engine::Collider>()) {
        auto* capsule = fighter.AddComponent<engine::CapsuleCollider>();
        // The centre at height 1 with a height of 2 makes the capsule reach from 0 to 2, so the
        // object's origin lies at the fighter's feet.
        capsule->SetCenter({0, 1, 0});
        capsule->SetRadius(0.5f);
        capsule->SetHeight(2);
    }
    if (!fighter.GetComponent<engine::NavMeshAgent>()) fighter.AddComponent<engine::NavMeshAgent>();
    if (!fighter.GetComponent<DravimoorRVOMovement>()) fighter.AddComponent<DravimoorRVOMovement>();
    if (!fighter.GetComponent<EnemyMainGameBehaviour>()) fighter.AddComponent<EnemyMainGameBehaviour>();
}

void EnemyManagerBehaviour::Awake() {
    random_ = runtime().FindService<engine::Random>();
    // The fallback generator has a fixed seed, so its offsets repeat from run to run. `ownRandom_`
    // owns it, while `random_` only points at whichever generator is in use.
    if (!random_) {
        ownRandom_ = std::make_unique<engine::Random>(1);
        random_ = ownRandom_.get();
    }
    if (!enemyContainer) enemyContainer = &gameObject();
    if (!hotspotContainer) hotspotContainer = &gameObject();
    // An empty string marks a free slot. A negative `maxCrowd` counts as 0, which leaves no slots,
    // so every chaser then gets a random offset.
    crowdControl.assign(static_cast<std::size_t>(std::max(0, maxCrowd)), std::string());
}

void EnemyManagerBehaviour::OnEnable() {
    Observe(true);
}
void EnemyManagerBehaviour::OnDisable() {
    Observe(false);
}

void EnemyManagerBehaviour::Observe(bool on) {
    using E = EnemyManagerBehaviour;
    // One list serves both subscribing and unsubscribing, so a handler added here is also removed
    // when the manager is disabled.
    ObserveAll(on, {
                       {DvHandler::Of<&E::OnRequest>(this), M::HACKNSLASH_ENEMY_OBJ_REQUEST},
                       {DvHandler::Of<&E::OnReturnToPool>(this), M::HACKNSLASH_BATTLE_ENEMY_RETURN2POOL},
                       {DvHandler::Of<&E::OnPlayerFound>(this), M::HACKNSLASH_AISTATE_PLAYER_FOUND},
                       {DvHandler::Of<&E::OnPlayerLost>(this), M::HACKNSLASH_AISTATE_PLAYER_LOST},
                       {DvHandler::Of<&E::OnReleaseCrowd>(this), M::HACKNSLASH_BATTLE_ENEMY_RELEASECC},
                       {DvHandler::Of<&E::OnEnemyDied>(this), M::HACKNSLASH_BATTLE_ENEMY_DIED},
                   });
}

// Only stores values: enemies already handed out keep theirs, and the next request uses the new
// ones. `enemyDifficulty` is not included here, as OnRequest applies it.
void EnemyManagerBehaviour::SetupEnemyData(const engine::ObjectTemplate& enemy, const CharacterData& enemyData,
                                           int playerLV, int playerDMG, int enemyStatMulti) {
    const EnemyStats stats = EnemyStatsFor(enemyData, playerLV, enemyStatMulti);
    enemyHP = stats.health;
    enemyAttack = stats.attack;
    enemyDef = stats.defense;
    enemyTemplate = enemy;
    playerDamage = playerDMG;
    playerLevel = playerLV;
    enemyStatMultiplier = enemyStatMulti;
}

EnemyHotspotBehaviour* EnemyManagerBehaviour::AddEnemyHotSpot(engine::Vec3 position) {
    engine::Runtime& rt = runtime();
    // Counted before use, so the first hotspot is SPAWN_1 with id 1. The same number goes to Setup
    // and comes back in that hotspot's requests.
    ++spawnCounter;
    const std::string name = "SPAWN_" + std::to_string(spawnCounter);
    engine::GameObject* hotspot = nullptr;
    if (!hotspotTemplate.templateName.empty())
        hotspot = rt.Instantiate(engine::TemplateData{hotspotTemplate.templateName, "", hotspotTemplate.data}, position,
                                 {}, hotspotContainer, name);
    if (!hotspot) {
        hotspot = rt.CreateGameObject(name, hotspotContainer);
        hotspot->transform().SetPosition(position);
    }
    hotspot->SetActive(false);  // Its sensor joins the physics on its layer when it wakes.
    auto* behaviour = hotspot->GetComponent<EnemyHotspotBehaviour>();
    if (!behaviour) behaviour = hotspot->AddComponent<EnemyHotspotBehaviour>();
    // A template that brings its own relay keeps its own sensor shape, and `hotspotSensorRadius`
    // then has no effect.
    if (!hotspot->GetComponentInChildren<TriggerRelay>(true)) {
        engine::GameObject* sensor = rt.CreateGameObject("Sensor", hotspot);
        auto* sphere = sensor->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(hotspotSensorRadius);
        sphere->SetIsTrigger(true);
        sensor->AddComponent<TriggerRelay>();
    }
    UseFighterLayers(rt);
    hotspot->SetLayer(FighterLayers::EnemyVolume);
    // The built sensor is a child object, so setting the layer on the root alone is not relied on
    // to reach its collider.
    for (auto* child : hotspot->children())
        child->SetLayer(FighterLayers::EnemyVolume);
    auto* relay = hotspot->GetComponentInChildren<TriggerRelay>(true);
    relay->tag = "Player";
    relay->onEnter = [behaviour](engine::GameObject&) { behaviour->OnPlayerEnter(); };
    relay->onExit = [behaviour](engine::GameObject&) { behaviour->OnPlayerExit(); };
    // Setup comes before the hotspot is enabled, so its id, delay and limit are in place when its
    // sensor can first report the player.
    behaviour->Setup(spawnCounter, enemySpawnDelay, enemyMaxPerSpawn);
    hotspot->SetActive(true);
    enemyHotSpot.push_back(behaviour);
    return behaviour;
}

// Falls back to a bare object when no template is named or it cannot be instantiated.
// CompleteFighter then adds the missing parts, so the caller can count on an
// EnemyMainGameBehaviour being there.
engine::GameObject* EnemyManagerBehaviour::MakeEnemy(const std::string& name) {
    engine::Runtime& rt = runtime();
    engine::GameObject* enemy = nullptr;
    if (!enemyTemplate.templateName.empty())
        enemy = rt.Instantiate(engine::TemplateData{enemyTemplate.templateName, "", enemyTemplate.data},
                               enemyContainer->transform().position(), {}, enemyContainer, name);
    if (!enemy) {
        rt.log().Error("content error: no enemy template is set up; a plain enemy body stands in");
        enemy = rt.CreateGameObject(name, enemyContainer);
    }
    // Asleep until its hotspot places it, so it first wakes with the values it is given.
    enemy->SetActive(false);
    CompleteFighter(*enemy);
    return enemy;
}

// Answers one request with one enemy. A payload that is not a 32-bit integer is ignored and gets
// no reply.
void EnemyManagerBehaviour::OnRequest(DvSender, const DvPayload& e) {
    const auto* hotspot = e.TryGet<std::int32_t>();
    if (!hotspot) return;
    ++enemyCounter;
    const std::string name = "Enemy_" + std::to_string(enemyCounter);
    engine::GameObject* enemy = nullptr;
    // The pool holds weak pointers, so entries whose object is gone are dropped on the way to the
    // first living one. A pool of {gone, A, B} yields A and keeps {B}; a pool with no living entry
    // ends up empty and a new enemy is made.
    while (!enemyPool.empty() && !enemy) {
        auto first = enemyPool.front().lock();
        enemyPool.erase(enemyPool.begin());
        if (first && !first->IsDestroyed()) enemy = first.get();
    }
    // A reused enemy takes a fresh number, so Enemy_3 may return as Enemy_12. The crowd records go
    // by name and so treat it as a newcomer.
    if (enemy)
        enemy->SetName(name);
    else
        enemy = MakeEnemy(name);
    auto* fighter = enemy->GetComponent<EnemyMainGameBehaviour>();
    fighter->spawnID = *hotspot;
    // Written on every request, because a reused enemy still carries the values of its last life.
    // With health 120, attack 15 and defence 0.25, a difficulty of 2 gives 240, 30 and 0.5.
    fighter->health = static_cast<float>(enemyHP * enemyDifficulty);
    fighter->attackPower = enemyAttack * enemyDifficulty;
    fighter->defense = enemyDef * static_cast<float>(enemyDifficulty);
    fighter->otherAttackPower = playerDamage;
    // The hotspot places and enables it, so it wakes with these values where it belongs.
    enemy->SetActive(false);
    auto data = std::make_shared<EnemySpawnData>();
    data->spawnPointID = *hotspot;
    data->enemyObject = enemy->shared_from_this();
    data->arrowObject = enemyArrowTemplate;
    PostNotification(this, M::HACKNSLASH_ENEMY_OBJ_RESPONSE, DvPayload::Record(data));
}

engine::GameObject* EnemyManagerBehaviour::BossSpawn(const engine::ObjectTemplate& boss, engine::Vec3 pos,
                                                     const CharacterData& bossData) {
    engine::Runtime& rt = runtime();
    // Bosses count downwards, so the first is BOSS_-1 and the second BOSS_-2. The negative number
    // is the key in `enemyList` and is how OnEnemyDied tells a boss from a common enemy.
    --bossCounter;
    const std::string name = "BOSS_" + std::to_string(bossCounter);
    engine::GameObject* object = nullptr;
    if (!boss.templateName.empty())
        object = rt.Instantiate(engine::TemplateData{boss.templateName, bossData.charCID, boss.data}, pos, {},
                                enemyContainer, name);
    if (!object) {
        rt.log().Error("content error: no model for the boss \"" + bossData.charCID + "\"; a plain body stands in");
        object = rt.CreateGameObject(name, enemyContainer);
        object->transform().SetPosition(pos);
    }
    // Disabled while its parts and values are set, so that they are all in place when
    // SetActive(true) runs below.
    object->SetActive(false);
    CompleteFighter(*object);
    auto* fighter = object->GetComponent<EnemyMainGameBehaviour>();
    // Uses the level and multiplier stored by SetupEnemyData, but unlike common enemies a boss is
    // not scaled by `enemyDifficulty`.
    const EnemyStats stats = EnemyStatsFor(bossData, playerLevel, enemyStatMultiplier);
    fighter->isBoss = true;
    fighter->health = static_cast<float>(stats.health);
    fighter->attackPower = stats.attack;
    fighter->defense = stats.defense;
    fighter->attackDelay = 2;
    fighter->moveSpeed = 30;
    fighter->otherAttackPower = playerDamage;
    enemyList[bossCounter] = object->shared_from_this();
    object->SetActive(true);
    // `arrowID` stays 0, so the arrow's id is taken from the boss's name.
    auto arrow = std::make_shared<GuideArrowData>();
    arrow->arrowObject = enemyArrowTemplate;
    arrow->targetTransform = object->shared_from_this();
    PostNotification(this, M::HACKNSLASH_BATTLE_GUIDEARROW_ADD, DvPayload::Record(arrow));
    return object;
}

void EnemyManagerBehaviour::OnReturnToPool(DvSender, const DvPayload& e) {
    const auto* data = e.GetRecord<EnemyDespawnData>();
    if (!data) return;
    auto enemy = data->enemyObject.lock();
    if (!enemy || enemy->IsDestroyed()) return;
    // An enemy reported twice must be pooled once, or two requests could be given the same object.
    for (const auto& pooled : enemyPool)
        if (pooled.lock() == enemy) return;
    // Pooled before it is disabled, so a second return posted while it shuts down is caught by the
    // check above.
    enemyPool.push_back(enemy);
    enemy->SetActive(false);
}

// Gives the enemy a slot or a random offset, records it as a chaser, then posts its place and the
// new count.
void EnemyManagerBehaviour::OnPlayerFound(DvSender, const DvPayload& e) {
    const auto* name = e.TryGet<std::string>();
    if (!name) return;
    const auto free = std::find(crowdControl.begin(), crowdControl.end(), std::string());
    if (free != crowdControl.end()) {
        // The slot number picks the offset. With three slots, the first taken, and one entry in
        // `offsetPos`, the index is 1 and the offset falls back to {-2, 0, 0}.
        const auto index = static_cast<std::size_t>(free - crowdControl.begin());
        *free = *name;
        CCdata->crowdID = static_cast<int>(index);
        CCdata->crowdPosOffset = index < offsetPos.size() ? offsetPos[index] : engine::Vec3{-2, 0, 0};
    } else {
        CCdata->crowdID = -1;
        CCdata->crowdPosOffset = {static_cast<float>(random_->Range(5, 7)), 0,
                                  static_cast<float>(random_->Range(5, 7))};
    }
    // `CCdata` is a single record refilled for each post, so every field has to be set on both
    // branches. The name tells receivers which enemy the place is for.
    CCdata->name = *name;
    const bool holdsSlot = CCdata->crowdID >= 0;
    // A known name is updated instead of added again, so each chaser counts once in the posted
    // total.
    const auto known = std::find_if(nearEnemyList.begin(), nearEnemyList.end(),
                                    [&](const auto& entry) { return entry.first == *name; });
    if (known == nearEnemyList.end())
        nearEnemyList.emplace_back(*name, holdsSlot);
    else
        known->second = holdsSlot;
    PostNotification(this, M::HACKNSLASH_AISTATE_CROWD_POS, DvPayload::Record(CCdata));
    PostNearCount();
}

// Takes the enemy off the list of chasers only. Its crowd slot stays taken until
// HACKNSLASH_BATTLE_ENEMY_RELEASECC names that slot.
void EnemyManagerBehaviour::OnPlayerLost(DvSender, const DvPayload& e) {
    const auto* name = e.TryGet<std::string>();
    if (!name) return;
    std::erase_if(nearEnemyList, [&](const auto& entry) { return entry.first == *name; });
    PostNearCount();
}

void EnemyManagerBehaviour::OnReleaseCrowd(DvSender, const DvPayload& e) {
    const auto* slot = e.TryGet<std::int32_t>();
    // The range check also drops -1, the slot number of a chaser that never held one.
    if (slot && *slot >= 0 && *slot < static_cast<int>(crowdControl.size())) crowdControl[*slot].clear();
}

void EnemyManagerBehaviour::OnEnemyDied(DvSender, const DvPayload& e) {
    const auto* id = e.TryGet<std::int32_t>();
    // Ids of 0 and above belong to common enemies, whose deaths need nothing here.
    if (!id || *id >= 0) return;
    enemyList.erase(*id);
    PostNotification(this, M::HACKNSLASH_BATTLE_BOSS_DIE);
}

// Posts the full number of chasers, not a change, so a receiver can simply replace its old value.
void EnemyManagerBehaviour::PostNearCount() {
    PostNotification(this, M::HACKNSLASH_BROADCAST_NEARENEMY_COUNT,
                     DvPayload(static_cast<std::int32_t>(nearEnemyList.size())));
}

}  // namespace vexor
