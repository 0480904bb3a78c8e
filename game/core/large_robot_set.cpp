/*
 * Loads a set of robot ids from JSON and answers checks against it. FromJson accepts the whole
 * list or nothing, Builtin parses the embedded text through the same rules, and MatchesCharacters
 * compares the ids with the character table as a separate step.
 */
#include "game/core/large_robot_set.h"

#include <nlohmann/json.hpp>

#include "game/core/content_check.h"
#include "game/core/game_data_so.h"

namespace vexor {

namespace embedded {
extern const char* const large_robots_json;
}

using content::Fail;

std::optional<LargeRobotSet> LargeRobotSet::FromJson(std::string_view json, std::string* error) {
    // The false argument turns off parse exceptions; malformed text gives a discarded value, which
    // the check below rejects.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    const auto list = doc.is_object() ? doc.find("largeRobots") : doc.end();
    if (doc.is_discarded() || !doc.is_object() || list == doc.end() || !list->is_array() || list->empty()) {
        Fail(error, "large robots: must be a JSON object whose \"largeRobots\" is a non-empty list");
        return std::nullopt;
    }
    LargeRobotSet set;
    for (const auto& item : *list) {
        // A length of 4 means the bare prefix: "VXR_" is refused, "VXR_A" passes.
        if (!item.is_string() || !item.get<std::string>().starts_with("VXR_") || item.get<std::string>().size() == 4) {
            Fail(error, "large robots: every entry must be a VXR_ id");
            return std::nullopt;
        }
        if (!set.ids_.insert(item.get<std::string>()).second) {
            Fail(error, "large robots: " + item.get<std::string>() + " appears twice");
            return std::nullopt;
        }
    }
    return set;
}

const LargeRobotSet& LargeRobotSet::Builtin() {
    // Parsed once, on the first call; later calls share the same object.
    static const LargeRobotSet set =
        content::ParseBuiltin<LargeRobotSet>(embedded::large_robots_json, "large robot set");
    return set;
}

// Stops at the first id, in sorted order, that is absent or of another type. An empty set passes.
bool LargeRobotSet::MatchesCharacters(const GameDataSO& data, std::string* error) const {
    for (const auto& cid : ids_) {
        const CharacterData* robot = data.Find(cid);
        if (!robot || (robot->charType != CharacterTypes::ROBOT && robot->charType != CharacterTypes::COMBINED))
            return Fail(error, "large robots: " + cid + " is not a playable robot of the character table");
    }
    return true;
}

}  // namespace vexor
