#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/city/city_types.h"
#include "game/core/character_data.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class Random;
}  // namespace engine

namespace vexor {

class EnemyHotspotBehaviour;

/// A fighter built from a template that left out its body gets the usual one: the enemy animator
/// ("CityEnemyAnimator"), a kinematic body with a capsule on the enemy layer, moved by its crowd agent, and the
/// fighter component. Call it on an inactive object, so the fighter first wakes with the values it is then given.
void CompleteFighter(engine::GameObject& fighter);

/// The level's enemies: statistics for the level, the hotspots, a pool of enemy objects handed to the hotspots
/// on request, the bosses, and the crowd slots around the player.
///
/// Enemies come from `enemyPool` (objects returned to it are disabled and reused, the oldest first) or, when it is
/// empty, from the enemy template under `enemyContainer`; only bosses are created and destroyed. A chasing enemy
/// takes the first free slot of `crowdControl` and its offset `offsetPos[slot]`; when every slot is taken it gets
/// a random offset of 5 or 6 on both axes and no slot.
class EnemyManagerBehaviour : public engine::Component {
public:
    // Configured.
    int enemyDifficulty = 1;
    engine::GameObject* enemyContainer = nullptr;
    engine::GameObject* hotspotContainer = nullptr;
    engine::ObjectTemplate enemyArrowTemplate;
    int enemyMaxPerSpawn = 3;
    float enemySpawnDelay = 0.2f;
    /// Empty: hotspots are built in code with a trigger sphere of `hotspotSensorRadius`.
    engine::ObjectTemplate hotspotTemplate;
    float hotspotSensorRadius = 20;
    int maxCrowd = 1;
    std::vector<engine::Vec3> offsetPos{{-1.5f, 0, 0}};

    // State.
    int playerDamage = 0;
    int playerLevel = 1;
    int enemyStatMultiplier = 0;
    int enemyHP = 0;
    float enemyDef = 0;
    int enemyAttack = 0;
    engine::ObjectTemplate enemyTemplate;
    int spawnCounter = 0;
    std::vector<EnemyHotspotBehaviour*> enemyHotSpot;
    int enemyCounter = 0;
    int bossCounter = 0;
    std::map<int, std::weak_ptr<engine::GameObject>> enemyList;
    std::vector<std::weak_ptr<engine::GameObject>> enemyPool;
    std::vector<std::string> crowdControl;
    /// Names of the enemies chasing the player, each with whether it holds a crowd slot.
    std::vector<std::pair<std::string, bool>> nearEnemyList;
    std::shared_ptr<CrowdControlData> CCdata = std::make_shared<CrowdControlData>();

    void SetupEnemyData(const engine::ObjectTemplate& enemy, const CharacterData& enemyData, int playerLV,
                        int playerDMG, int enemyStatMulti);
    EnemyHotspotBehaviour* AddEnemyHotSpot(engine::Vec3 position);
    engine::GameObject* BossSpawn(const engine::ObjectTemplate& boss, engine::Vec3 pos, const CharacterData& bossData);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Observe(bool on);
    engine::GameObject* MakeEnemy(const std::string& name);
    void PostNearCount();
    void OnRequest(DvSender sender, const DvPayload& e);
    void OnReturnToPool(DvSender sender, const DvPayload& e);
    void OnPlayerFound(DvSender sender, const DvPayload& e);
    void OnPlayerLost(DvSender sender, const DvPayload& e);
    void OnReleaseCrowd(DvSender sender, const DvPayload& e);
    void OnEnemyDied(DvSender sender, const DvPayload& e);

    engine::Random* random_ = nullptr;
    std::unique_ptr<engine::Random> ownRandom_;
};

}  // namespace vexor
