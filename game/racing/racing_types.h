#pragma once

namespace vexor {

enum class RacingGameState { Play = 0, Won = 1, Lost = 2 };
enum class GameMode { TimeLimit = 0, Crash = 1, Laps = 2 };
enum class RacingCharacterType { Player = 0, Enemy = 1 };

/// The item kinds of the pick-up notifications (GAMEMANAGER_ITEM_REGISTER and GAMEMANAGER_ITEM_PICKUP).
enum class PickupItemType {
    SUSU_UHT_115 = 0,
    SUSU_UHT_190 = 1,
    SUSU_BOTOL = 2,
    REPAIR_KIT = 3,
    SAPI = 4,
    POWERUP_ATK = 5,
    POWERUP_DEF = 6,
};

/// Calories a milk item gives in the race: 80, 140 and 120 for the three milk packs, 0 for anything else.
constexpr int RaceCalories(PickupItemType kind) {
    switch (kind) {
        case PickupItemType::SUSU_UHT_115:
            return 80;
        case PickupItemType::SUSU_UHT_190:
            return 140;
        case PickupItemType::SUSU_BOTOL:
            return 120;
        default:
            return 0;
    }
}

}  // namespace vexor
