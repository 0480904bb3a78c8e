#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vexor {

class GameDataSO;

/// The large robots: the city's follow camera frames them with a wider, higher middle orbit.
class LargeRobotSet {
public:
    /// Parses and validates the set's JSON: a non-empty list "largeRobots" of unique `VXR_` ids.
    static std::optional<LargeRobotSet> FromJson(std::string_view json, std::string* error = nullptr);
    /// The set built into the game from `content/data/large_robots.json`.
    static const LargeRobotSet& Builtin();

    bool IsLargeRobot(std::string_view cid) const { return ids_.contains(cid); }
    const std::set<std::string, std::less<>>& ids() const { return ids_; }

    /// Checks the set against the character table: every member is a playable robot (type 1 or 2).
    bool MatchesCharacters(const GameDataSO& data, std::string* error = nullptr) const;

private:
    std::set<std::string, std::less<>> ids_;
};

}  // namespace vexor
