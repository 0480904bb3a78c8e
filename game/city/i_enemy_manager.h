#pragma once

#include "engine/core/math.h"

namespace engine {
struct ObjectTemplate;
}

namespace vexor {

struct CharacterData;

/// What the level controller asks of the scene's enemy manager: the enemies' statistics, their hotspots and the
/// altar bosses. The enemy manager implements it; the controller finds it among its object's parents.
class IEnemyManager {
public:
    virtual ~IEnemyManager() = default;
    virtual void SetupEnemyData(const engine::ObjectTemplate& enemy, const CharacterData& enemyData, int playerLV,
                                int playerDMG, int enemyStatMulti) = 0;
    virtual void AddEnemyHotSpot(engine::Vec3 position) = 0;
    virtual void BossSpawn(const engine::ObjectTemplate& boss, engine::Vec3 pos, const CharacterData& bossData) = 0;
};

}  // namespace vexor
