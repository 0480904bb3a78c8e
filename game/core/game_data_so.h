#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/character_data.h"

namespace vexor {

/// One bonus of a power-up character: a stat ("ATK", "DEF" or "HP") raised by a whole percentage.
struct PowerUpBonus {
    std::string stat;
    int percent = 0;

    bool operator==(const PowerUpBonus&) const = default;
};

/// A power-up code read: either stat bonuses, or "any robot of a series" (`anySeries` 1 to 3, no bonuses).
struct PowerUpEffect {
    std::vector<PowerUpBonus> bonuses;
    int anySeries = 0;
};

/// Reads a power-up code: a first word, then "RAND" and a series index 0 to 2, or pairs of stat and percentage
/// (1 to 100), each stat once. An "ATK" bonus must be the first pair: the city game reads the attack bonus there only.
std::optional<PowerUpEffect> ParsePowerUpCode(std::string_view code, std::string* error = nullptr);

/// Reads a combined robot's code: a first word, then the ids of its parts, each written as two words ("VXR_NAME").
/// At least two distinct parts.
std::optional<std::vector<std::string>> ParseCombinationCode(std::string_view code, std::string* error = nullptr);

/// The game data asset ("GameData"): experience thresholds and stat multipliers indexed by level, and every
/// character. Loading validates it whole, so the game can read any field of any record without checks.
class GameDataSO {
public:
    /// Entries of each per-level table: levels 0 to 10 (level 0 never occurs, but results read an entry before
    /// checking the level).
    static constexpr std::size_t kLevelEntries = 11;
    static constexpr int kMaxLevel = 10;
    /// Ids the game itself names: the poster scan's report and the final battle's boss.
    static constexpr std::string_view kPosterCID = "SPC_POSTER";
    static constexpr std::string_view kFinalBossCID = "BOS_APEX";

    /// Parses and validates the asset's JSON against the game's fixed character order: field types, ranges, unique
    /// ids and numbers, kinds that fit the id prefix, power-up and combination codes, car stats within the kart
    /// table's ranges, defences that stay below full absorption up to level 10, every collectible present and no
    /// deck character that cannot be collected. Answers nothing and fills `error` with the first fault found.
    static std::optional<GameDataSO> FromJson(std::string_view json, std::string* error = nullptr);
    /// The same against another list of collectible ids.
    static std::optional<GameDataSO> FromJson(std::string_view json, std::span<const std::string> collectibles,
                                              std::string* error = nullptr);
    /// The text of `content/data/game_data.json` built into the game.
    static std::string_view ShippedJson();

    /// The asset as JSON, in the form `FromJson` reads.
    std::string ToJson() const;
    /// The record of `cid`, or null.
    const CharacterData* Find(std::string_view cid) const;

    /// Authoring: append a copy of a character record.
    void SaveCharacterData(const CharacterData& data) { characterDatas.push_back(data); }
    /// Authoring: replace a table by a copy.
    void SavePlayerStatMultiplier(const std::vector<int>& data) { playerStatMultiplier = data; }
    void SaveEnemyStatMultiplier(const std::vector<int>& data) { enemyStatMultiplier = data; }
    void SaveExpTreshold(const std::vector<int>& data) { expTreshold = data; }

    std::vector<int> enemyStatMultiplier;
    std::vector<int> playerStatMultiplier;
    /// XP needed to leave each level, indexed by the current level.
    std::vector<int> expTreshold;
    std::vector<CharacterData> characterDatas;
};

}  // namespace vexor
