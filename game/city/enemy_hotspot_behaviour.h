#pragma once

#include <map>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace vexor {

/// An enemy spawn point ("SPAWN_" + id). It sleeps through the intro; when the player enters its sensor it asks the
/// manager for `maxEnemy` enemies 0.5 s apart, replaces each one that goes back to the pool while the player stays
/// (after `enemySpawnDelay`), sends its enemies away when the player leaves (those chasing stay and are forgotten),
/// and holds back during a boss battle.
class EnemyHotspotBehaviour : public engine::Component {
public:
    int spawnSpotID = 0;
    engine::ParticleSystem* spawnParticle = nullptr;
    float enemySpawnDelay = 0.2f;
    int maxEnemy = 3;
    bool inCinematic = true;
    bool inBossBattle = false;
    bool playerDetected = false;
    bool inSpawningProcess = false;
    std::map<int, std::weak_ptr<engine::GameObject>> enemySpawned;

    void Setup(int id, float spawnDelay, int maximum);
    void OnPlayerEnter();
    void OnPlayerExit();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Observe(bool on);
    void DespawnAll();
    engine::Routine FirstSpawn();
    /// Asks for `maxEnemy` enemies 0.5 s apart once the intro and any boss battle are over.
    engine::Routine SpawnAll();
    engine::Routine ClearNextFrame();
    engine::Routine Replace();
    void OnResponse(DvSender sender, const DvPayload& e);
    void OnReturnToPool(DvSender sender, const DvPayload& e);
    void OnBossStart(DvSender sender, const DvPayload& e);
    void OnBossEnd(DvSender sender, const DvPayload& e);
    void OnIntroFinished(DvSender sender, const DvPayload& e);
    void OnCinematic(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
