/*
 * Turns the arena's JSON text into checked content, stopping at the first fault.
 * ParseFinalBattleContent reads the list of models entry by entry, then hands the optional
 * settings object to ReadSettings, which goes through ReadNumber for the numeric fields. Every
 * refusal passes through Fail, which stores the message for the caller. Settings that are absent
 * keep the defaults of the structs, and unknown keys are ignored.
 */
#include "game/final/final_battle_data.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace vexor {
namespace {

using nlohmann::json;

// Returns false so that a reader can report and leave in one statement. A null error pointer is
// allowed and just loses the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

template <class T>
bool ReadNumber(const json& object, const char* key, T& out, std::string* error) {
    // A missing key is no fault: the field keeps the default it came with.
    if (!object.contains(key)) return true;
    const json& value = object.at(key);
    if (!value.is_number()) return Fail(error, std::string("settings.") + key + ": not a number");
    // Reading as double first lets the sign, the fraction and the size be checked before the value
    // is narrowed to the field's type.
    const double number = value.get<double>();
    if (!std::isfinite(number) || number <= 0) return Fail(error, std::string("settings.") + key + ": must be above 0");
    if constexpr (std::is_integral_v<T>) {
        // For whole-number fields 120 and 120.0 both pass and 120.5 is refused. The limit of 1e9
        // keeps the cast within a 32-bit int, which ends at 2147483647.
        if (number != std::floor(number) || number > 1e9)
            return Fail(error, std::string("settings.") + key + ": not a whole number");
    }
    out = static_cast<T>(number);
    return true;
}

bool ReadSettings(const json& object, FinalArenaSettings& s, std::string* error) {
    if (!object.is_object()) return Fail(error, "settings: not an object");
    // The chain stops at the first bad field, so the message names that one. Fields read before it
    // have already been changed in the settings; the caller drops the whole content on failure.
    if (!ReadNumber(object, "shieldHealth", s.shieldHealth, error) ||
        !ReadNumber(object, "missileDamage", s.missileDamage, error) ||
        !ReadNumber(object, "missileSpeed", s.missileSpeed, error) ||
        !ReadNumber(object, "missileTurn", s.missileTurn, error) ||
        !ReadNumber(object, "shotDamage", s.shotDamage, error) ||
        !ReadNumber(object, "shotSpeed", s.shotSpeed, error) ||
        !ReadNumber(object, "shotTimeOff", s.shotTimeOff, error) ||
        !ReadNumber(object, "playerSpeed", s.playerSpeed, error) ||
        !ReadNumber(object, "enemySpeed", s.enemySpeed, error) ||
        !ReadNumber(object, "enemyAttackDistance", s.enemyAttackDistance, error))
        return false;
    if (object.contains("missileAlwaysHoming")) {
        if (!object.at("missileAlwaysHoming").is_boolean())
            return Fail(error, "settings.missileAlwaysHoming: not true or false");
        s.missileAlwaysHoming = object.at("missileAlwaysHoming").get<bool>();
    }
    if (object.contains("mode")) {
        const json& mode = object.at("mode");
        // A mode that is not a string equals neither name and ends in the error branch too, so no
        // separate type check is needed.
        if (mode == "BossState")
            s.mode = FinalBattleState::BossState;
        else if (mode == "EnemyState")
            s.mode = FinalBattleState::EnemyState;
        else
            return Fail(error, "settings.mode: neither \"BossState\" nor \"EnemyState\"");
    }
    if (object.contains("enemyModeRobot")) {
        if (!object.at("enemyModeRobot").is_string() || object.at("enemyModeRobot").get<std::string>().empty())
            return Fail(error, "settings.enemyModeRobot: not a character id");
        s.enemyModeRobot = object.at("enemyModeRobot").get<std::string>();
    }
    if (object.contains("normalEnemies")) {
        const json& list = object.at("normalEnemies");
        if (!list.is_array()) return Fail(error, "settings.normalEnemies: not a list");
        // A list in the content replaces the earlier one instead of adding to it; an empty list is
        // accepted.
        s.normalEnemies.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string() || list[i].get<std::string>().empty())
                return Fail(error, "settings.normalEnemies[" + std::to_string(i) + "]: not a character id");
            s.normalEnemies.push_back(list[i].get<std::string>());
        }
    }
    return true;
}

}  // namespace

std::optional<FinalBattleContent> ParseFinalBattleContent(std::string_view text, std::string* error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Fail(error, "not a JSON object");
        return std::nullopt;
    }
    FinalBattleContent content;
    if (!root.contains("playersData") || !root.at("playersData").is_array()) {
        Fail(error, "playersData: missing or not a list");
        return std::nullopt;
    }
    std::set<std::string, std::less<>> names;
    const json& players = root.at("playersData");
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::string where = "playersData[" + std::to_string(i) + "]";
        const json& entry = players[i];
        FinalBattleData data;
        // Each key is paired with a pointer to the field of data it fills, so one loop checks and
        // stores all three strings.
        for (auto [key, field] : {std::pair{"ObjectName", &data.ObjectName}, std::pair{"controller", &data.controller},
                                  std::pair{"picImage", &data.picImage}}) {
            // The order of the tests matters: at() throws for a missing key or a non-object, so it
            // must come after the first two.
            if (!entry.is_object() || !entry.contains(key) || !entry.at(key).is_string() ||
                entry.at(key).get<std::string>().empty()) {
                Fail(error, where + "." + key + ": missing or empty");
                return std::nullopt;
            }
            *field = entry.at(key).get<std::string>();
        }
        // The insert reports false when the name is already there. The set keeps its own copy, so
        // moving data into the list below does not disturb it.
        if (!names.insert(data.ObjectName).second) {
            Fail(error, where + ".ObjectName: \"" + data.ObjectName + "\" twice");
            return std::nullopt;
        }
        content.playersData.push_back(std::move(data));
    }
    if (root.contains("settings") && !ReadSettings(root.at("settings"), content.settings, error)) return std::nullopt;
    return content;
}

}  // namespace vexor
