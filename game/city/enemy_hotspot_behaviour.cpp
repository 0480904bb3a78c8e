/*
 * Runs one spawn point through messages: it posts enemy requests carrying its id, and OnResponse
 * places and activates the enemy that comes back. Live enemies are tracked by id in enemySpawned,
 * and OnReturnToPool uses that map to decide whether a replacement is due. The cinematic and boss
 * flags are set by message handlers and polled by the waiting routines, so a batch started early
 * simply pauses until they clear.
 */
#include "game/city/enemy_hotspot_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/particle_system.h"
#include "game/city/city_types.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/guide_arrow_behaviour.h"
#include "game/city/observers.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {

using M = DvMessageCenter;

void EnemyHotspotBehaviour::Setup(int id, float spawnDelay, int maximum) {
    spawnSpotID = id;
    enemySpawnDelay = spawnDelay;
    maxEnemy = maximum;
    gameObject().SetName("SPAWN_" + std::to_string(id));
}

void EnemyHotspotBehaviour::OnEnable() {
    Observe(true);
}
void EnemyHotspotBehaviour::OnDisable() {
    Observe(false);
}

void EnemyHotspotBehaviour::Observe(bool on) {
    using H = EnemyHotspotBehaviour;
    // Enabling and disabling share this one list, so whatever is subscribed is also unsubscribed.
    ObserveAll(on, {
                       {DvHandler::Of<&H::OnResponse>(this), M::HACKNSLASH_ENEMY_OBJ_RESPONSE},
                       {DvHandler::Of<&H::OnReturnToPool>(this), M::HACKNSLASH_BATTLE_ENEMY_RETURN2POOL},
                       {DvHandler::Of<&H::OnBossStart>(this), M::HACKNSLASH_BATTLE_BOSS_START},
                       {DvHandler::Of<&H::OnBossEnd>(this), M::HACKNSLASH_BATTLE_BOSS_END},
                       {DvHandler::Of<&H::OnIntroFinished>(this), M::HACKNSLASH_BROADCAST_INTRO_FINISHED},
                       {DvHandler::Of<&H::OnCinematic>(this), M::HACKNSLASH_BROADCAST_CINEMATIC_ACTIVE},
                   });
}

void EnemyHotspotBehaviour::OnPlayerEnter() {
    playerDetected = true;
    StartRoutine(FirstSpawn());
}

void EnemyHotspotBehaviour::OnPlayerExit() {
    playerDetected = false;
    DespawnAll();
}

engine::Routine EnemyHotspotBehaviour::FirstSpawn() {
    // Leaving does not end a running batch, so a player who comes back during it must not start a
    // second one.
    if (inSpawningProcess) co_return;
    co_await SpawnAll();
}

engine::Routine EnemyHotspotBehaviour::SpawnAll() {
    // The flag is held through the waits as well, so a batch that is still waiting already blocks
    // another. With maxEnemy 3 the requests go out at 0, 0.5 and 1 s after the waits, and the flag
    // clears at 1.5 s.
    inSpawningProcess = true;
    co_await engine::WaitWhile([this] { return inCinematic; });
    co_await engine::WaitWhile([this] { return inBossBattle; });
    for (int i = 0; i < maxEnemy; ++i) {
        PostNotification(this, M::HACKNSLASH_ENEMY_OBJ_REQUEST, DvPayload(static_cast<std::int32_t>(spawnSpotID)));
        co_await engine::WaitForSeconds(0.5);
    }
    inSpawningProcess = false;
}

void EnemyHotspotBehaviour::DespawnAll() {
    for (auto& [id, ref] : enemySpawned)
        if (auto enemy = ref.lock())
            if (auto* fighter = enemy->GetComponent<EnemyMainGameBehaviour>()) fighter->Despawn();
    // Despawn returns an enemy after 2 s, by which time the map is empty. OnReturnToPool then
    // finds no entry and orders no replacement for enemies sent away on purpose.
    if (CanOwnRoutines()) StartRoutine(ClearNextFrame());
}

engine::Routine EnemyHotspotBehaviour::ClearNextFrame() {
    co_await engine::NextFrame{};
    enemySpawned.clear();
}

engine::Routine EnemyHotspotBehaviour::Replace() {
    co_await engine::WaitForSeconds(enemySpawnDelay);
    co_await engine::WaitWhile([this] { return inCinematic; });
    PostNotification(this, M::HACKNSLASH_ENEMY_OBJ_REQUEST, DvPayload(static_cast<std::int32_t>(spawnSpotID)));
}

void EnemyHotspotBehaviour::OnResponse(DvSender, const DvPayload& e) {
    const auto* data = e.GetRecord<EnemySpawnData>();
    // Responses reach every listening spawn point, so the id picks out the one that asked.
    if (!data || data->spawnPointID != spawnSpotID) return;
    auto enemy = data->enemyObject.lock();
    if (!enemy) return;
    const auto id = IdFromName(enemy->name());
    // The position is set before activation because the enemy begins its patrol on being enabled
    // and picks its first goal around where it stands.
    enemy->transform().SetPosition(transform().position());
    enemy->SetActive(true);
    if (spawnParticle) spawnParticle->Play();
    if (auto* fighter = enemy->GetComponent<EnemyMainGameBehaviour>()) fighter->PlayParticle(0);
    auto arrow = std::make_shared<GuideArrowData>();
    arrow->arrowObject = data->arrowObject;
    arrow->targetTransform = enemy;
    arrow->arrowID = 0;
    PostNotification(this, M::HACKNSLASH_BATTLE_GUIDEARROW_ADD, DvPayload::Record(arrow));
    // An enemy whose name yields no id still appears but is not tracked, so its return brings no
    // replacement.
    if (id) enemySpawned[*id] = enemy;
}

void EnemyHotspotBehaviour::OnReturnToPool(DvSender, const DvPayload& e) {
    const auto* data = e.GetRecord<EnemyDespawnData>();
    if (!data || data->spawnID != spawnSpotID) return;
    const auto found = enemySpawned.find(data->enemyID);
    if (found == enemySpawned.end()) return;
    enemySpawned.erase(found);
    // With maxEnemy 3, losing one of three leaves 2 and starts one Replace; if the player has
    // gone, the place stays empty.
    if (playerDetected && static_cast<int>(enemySpawned.size()) < maxEnemy && CanOwnRoutines()) StartRoutine(Replace());
}

void EnemyHotspotBehaviour::OnBossStart(DvSender, const DvPayload&) {
    // Set before SpawnAll starts, so the new batch waits until OnBossEnd. A batch already in
    // progress is left to carry on, without despawning or a second start.
    inBossBattle = true;
    if (!inSpawningProcess) DespawnAll();
    if (playerDetected && !inSpawningProcess && CanOwnRoutines()) StartRoutine(SpawnAll());
}

void EnemyHotspotBehaviour::OnBossEnd(DvSender, const DvPayload&) {
    inBossBattle = false;
}
void EnemyHotspotBehaviour::OnIntroFinished(DvSender, const DvPayload&) {
    inCinematic = false;
}
void EnemyHotspotBehaviour::OnCinematic(DvSender, const DvPayload& e) {
    // A payload that holds no bool leaves the flag unchanged.
    if (const auto* active = e.TryGet<bool>()) inCinematic = *active;
}

}  // namespace vexor
