#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// The arena's two modes: the duel with the final boss, or three normal enemies in a row.
enum class FinalBattleState { BossState = 0, EnemyState = 1 };

/// One model the arena can show: its character id (the registry key of its model), the key of the arena's
/// animation controller for it, and its portrait's key.
struct FinalBattleData {
    std::string ObjectName;
    std::string controller;
    std::string picImage;
};

/// The arena's open numbers, set in content.
struct FinalArenaSettings {
    int shieldHealth = 700;  ///< The shield before its first reset and after every reset.
    int missileDamage = 120;
    float missileSpeed = 40;
    float missileTurn = 2.5f;  ///< Degrees per physics step.
    bool missileAlwaysHoming = false;
    int shotDamage = 100;
    float shotSpeed = 2;  ///< Units per physics step.
    float shotTimeOff = 3;
    float playerSpeed = 14;
    float enemySpeed = 10;  ///< The normal enemies' walk in the three-enemy mode.
    /// How close a normal enemy comes before it swings: the robot's arena body is wider than in the city.
    float enemyAttackDistance = 4.5f;
    FinalBattleState mode = FinalBattleState::BossState;
    std::string enemyModeRobot = "VXR_UNIT_A";  ///< `temp_playerName`.
    std::vector<std::string> normalEnemies;     ///< Registry keys of the normal enemies' models.
};

/// The data asset "FinalBattleData": {"playersData": [{"ObjectName", "controller", "picImage"}], "settings":
/// {"shieldHealth", "missileDamage", "missileSpeed", "missileTurn", "missileAlwaysHoming", "shotDamage",
/// "shotSpeed", "shotTimeOff", "playerSpeed", "enemySpeed", "enemyAttackDistance",
/// "mode": "BossState"|"EnemyState", "enemyModeRobot", "normalEnemies"}}.
struct FinalBattleContent {
    std::vector<FinalBattleData> playersData;
    FinalArenaSettings settings;
};

/// Reads and checks the asset; nothing, with the first fault naming its field in `error`, for bad content
/// (missing or duplicate names, non-positive damage or speeds, an unknown mode).
std::optional<FinalBattleContent> ParseFinalBattleContent(std::string_view json, std::string* error);

}  // namespace vexor
