#pragma once

#include <array>
#include <string>

#include "engine/core/math.h"

namespace vexor {

enum class BuildingType { BRIVANTA_GYM = 0, BOSS_ALTAR = 1, MINIGAME_ALTAR = 2 };

/// One altar placement, or a building's own record, in the city.
struct BuildingData {
    int buildingID = 0;
    bool canUse = true;
    engine::Vec3 buildingPosition;
    engine::Vec3 buildingRotation;
    engine::Vec3 buildingScale;
    BuildingType buildingType = BuildingType::BOSS_ALTAR;
    int bossAreaID = 0;
    std::string bossCID;
    std::string bossName;
    engine::Vec3 bossSpawnPos;
    engine::Vec3 playerStartPos;
};

/// The state of one stay in the city (a run); never saved.
struct CoreMapStateData {
    bool hasVisitCoreMap = false;
    float playerLastHP = 0;
    engine::Vec3 playerLastPosition;
    int lastBuildingID = 0;
    /// Slots 0-2: the boss altars of boss areas 0-2; 3: the mini-game altar; 4: the gym building.
    std::array<BuildingData, 5> buidingDatas{};
    std::array<int, 3> bossScore{};  ///< Score of the won boss fight per boss slot.
    int enemyScore = 0;
    int calories = 0;
};

}  // namespace vexor
