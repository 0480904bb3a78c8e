#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

class GameDataSO;

/// One altar boss: where it stands (map index 0 to 2, boss area 0 to 2) and what the altar and the boss bar call it.
struct BossTableEntry {
    int mapIndex = 0;
    int bossArea = 0;
    std::string cid;
    std::string name;

    bool operator==(const BossTableEntry&) const = default;
};

/// The nine altar bosses, one per map and boss area. A boss's area is also its boss-star slot within its map, so
/// each slot 0, 1, 2 holds three ids.
class BossTable {
public:
    static constexpr int kMapCount = 3;
    static constexpr int kAreaCount = 3;

    /// Parses and validates the table's JSON: nine entries, each (map, area) once, unique `BOS_` ids, names given.
    /// Answers nothing and fills `error` when the text is not a valid table.
    static std::optional<BossTable> FromJson(std::string_view json, std::string* error = nullptr);
    /// The table built into the game from `content/data/boss_table.json`.
    static const BossTable& Builtin();

    /// Boss slot 0, 1 or 2 of a boss id of the table; -1 for any other id.
    int GetBosAreaID(std::string_view bossCID) const;
    /// The boss at (map index, area), or null outside 0 to 2.
    const BossTableEntry* Entry(int mapIndex, int bossArea) const;
    /// The display name of a boss id of the table; empty for any other id.
    std::string_view DisplayName(std::string_view bossCID) const;
    /// Ordered by map index, then area.
    const std::vector<BossTableEntry>& entries() const { return entries_; }

    /// Checks the table against the character table: every boss is a villain record whose name is the table's
    /// name, or a two-form villain's Kivet whose first form (`<id>_A`) carries that name.
    bool MatchesCharacters(const GameDataSO& data, std::string* error = nullptr) const;

private:
    std::vector<BossTableEntry> entries_;
};

}  // namespace vexor
