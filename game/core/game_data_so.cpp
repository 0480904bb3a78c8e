/*
 * Parses the game's character and level data from JSON, refuses it at the first broken rule with a
 * message naming the spot, and writes it back out. FromJson drives the loading: the level tables
 * are read first, then each character is read and checked alone, and the checks that compare
 * records run last, since they need the whole list. Those later checks dereference parsed power-up
 * and combination codes without testing them, which holds because the single-record check has
 * already refused codes that don't parse. One table of field names and member pointers serves both
 * reading and writing, so the two directions stay in step.
 */
#include "game/core/game_data_so.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <variant>

#include "game/core/content_check.h"
#include "game/progress/character_list.h"

namespace vexor {

namespace embedded {
extern const char* const game_data_json;
}

namespace {

using Json = nlohmann::json;

/// Upper bounds that keep every level formula far inside int and float range.
constexpr long long kMaxStat = 1'000'000;
// With the largest stat and multiplier, the level formula at level 10 gives (1,000,000 * 0.05 +
// 100,000) * 9 + 1,000,000 = 2,350,000, well below the int limit.
constexpr long long kMaxMultiplier = 100'000;
constexpr long long kMaxThreshold = 1'000'000'000;
constexpr long long kMaxPackagePoses = 16;

using content::Fail;

// Cuts the code at each underscore. The result has at least one word: empty text gives one empty
// word, and "A__B" gives "A", "" and "B", so callers must refuse empty words themselves. The words
// are views into `code` and must not outlive its text.
std::vector<std::string_view> SplitWords(std::string_view code) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = code.find('_', start);
        words.push_back(code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return words;
        start = end + 1;
    }
}

// True for a leading, trailing or doubled underscore, and for empty text, since SplitWords keeps
// the empty pieces.
bool HasEmptyWord(const std::vector<std::string_view>& words) {
    for (const auto word : words)
        if (word.empty()) return true;
    return false;
}

/// A whole percentage written with digits only, 1 to 100.
std::optional<int> ReadPercent(std::string_view text) {
    int value = 0;
    // from_chars stops at the first character it can't use and still reports success, so `end`
    // must reach the end of the text; otherwise "20x" would read as 20. Leading zeros pass: "05"
    // is 5.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
        text.front() == '+' || value < 1 || value > 100)
        return std::nullopt;
    return value;
}

/// A JSON whole number within int range (floats such as 2.0 are refused).
bool FitsInt(const Json& value) {
    // The parser stores non-negative whole numbers as unsigned. Comparing them as unsigned first
    // keeps a value above the long long range from wrapping to a negative number and slipping
    // through; 3000000000 is refused here.
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max());
    return value.is_number_integer() && value.get<long long>() >= std::numeric_limits<int>::min() &&
           value.get<long long>() <= std::numeric_limits<int>::max();
}

// ---- character fields ----

using Member = std::variant<int CharacterData::*, float CharacterData::*, std::string CharacterData::*>;
// Ties a JSON key to the member it fills. The variant's alternative also decides which JSON type
// is accepted, so a new int, float or text field needs just one more entry in kFields.
struct Field {
    const char* name;
    Member member;
};

/// Every field of a record, in the order the asset writes them.
const Field kFields[] = {
    {"charNID", &CharacterData::charNID},         {"charCID", &CharacterData::charCID},
    {"charName", &CharacterData::charName},       {"charOrigin", &CharacterData::charOrigin},
    {"charType", &CharacterData::charType},       {"charPackagePose", &CharacterData::charPackagePose},
    {"charScanVal", &CharacterData::charScanVal}, {"charHP", &CharacterData::charHP},
    {"charATK", &CharacterData::charATK},         {"charDEF", &CharacterData::charDEF},
    {"charSPD", &CharacterData::charSPD},         {"charEXP", &CharacterData::charEXP},
    {"charR_SPD", &CharacterData::charR_SPD},     {"charR_ACC", &CharacterData::charR_ACC},
    {"charR_STR", &CharacterData::charR_STR},     {"charFUNC", &CharacterData::charFUNC},
    {"charStory", &CharacterData::charStory},
};

/// The float as its shortest decimal text, read back as a double, so 1.3f is written "1.3".
double ShortestDouble(float value) {
    // Widening 1.3f directly to double would be written as about 1.2999999523. The shortest text
    // that identifies the float is "1.3", and reading that as a double gives a value that prints
    // the same way. to_chars adds no terminating null, so `result.ptr` marks the end.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    double out = 0;
    std::from_chars(text, result.ptr, out);
    return out;
}

// Builds one record from a JSON object whose keys must match kFields exactly, none extra and none
// missing. It tests types and numeric range only; what the values mean is left to CheckRecord.
std::optional<CharacterData> ReadCharacter(const Json& item, const std::string& where, std::string* error) {
    if (!item.is_object()) {
        Fail(error, where + ": a character must be a JSON object");
        return std::nullopt;
    }
    // Unknown keys are looked for before missing ones, so a misspelt key such as "charHp" is
    // reported by its wrong spelling and not as a missing "charHP".
    for (const auto& [key, value] : item.items()) {
        bool known = false;
        for (const auto& field : kFields)
            known = known || key == field.name;
        if (!known) {
            Fail(error, where + ": unknown field \"" + key + "\"");
            return std::nullopt;
        }
    }
    CharacterData data;
    for (const auto& field : kFields) {
        const auto it = item.find(field.name);
        const std::string name = std::string("\"") + field.name + "\"";
        if (it == item.end()) {
            Fail(error, where + ": " + name + " is missing");
            return std::nullopt;
        }
        // The visitor below is a lambda and can't return from this function, so it reports a
        // failure through `ok`, which is tested after the visit.
        bool ok = true;
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(data.*member)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    // The type is tested before get, which would throw on a mismatch instead of
                    // giving an error message.
                    if (!it->is_string())
                        ok = Fail(error, where + ": " + name + " must be text");
                    else
                        data.*member = it->template get<std::string>();
                } else if constexpr (std::is_same_v<T, int>) {
                    if (!FitsInt(*it))
                        ok = Fail(error, where + ": " + name + " must be a whole number");
                    else
                        data.*member = it->template get<int>();
                } else {
                    // A value that isn't a number becomes NaN, so the finite test below refuses it
                    // along with real non-finite values. The magnitude is compared before the cast
                    // because converting a double outside float range is undefined.
                    const double value = it->is_number() ? it->template get<double>() : std::nan("");
                    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
                        ok = Fail(error, where + ": " + name + " must be a number");
                    else
                        data.*member = static_cast<float>(value);
                }
            },
            field.member);
        if (!ok) return std::nullopt;
    }
    return data;
}

// ---- checks of one record ----

/// An id is a three-letter prefix and one or more words of capitals and digits, joined by "_".
bool WellFormedCid(std::string_view cid) {
    // The length test comes first so that `cid[3]` is in bounds; the shortest accepted shape is
    // "ABC_D". Whether the first three characters are a known prefix is left to KindsOfPrefix.
    if (cid.size() < 5 || cid[3] != '_') return false;
    const auto words = SplitWords(cid);
    if (HasEmptyWord(words)) return false;
    for (const auto word : words)
        for (const char c : word)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

/// The kinds each id prefix may take.
std::optional<std::set<int>> KindsOfPrefix(std::string_view cid) {
    // The transparent comparator `std::less<>` lets the map be searched with a string_view without
    // building a string. An id under a new prefix is refused until the prefix is added here.
    static const std::map<std::string, std::set<int>, std::less<>> kinds = {
        {"VXR", {CharacterTypes::ROBOT, CharacterTypes::COMBINED}},
        {"CHR", {CharacterTypes::POWER_UP}},
        {"BOS", {CharacterTypes::SCAN_ONLY, CharacterTypes::OUTSIDER, CharacterTypes::VILLAIN}},
        {"ENY", {CharacterTypes::OUTSIDER}},
        {"SPC", {CharacterTypes::SCAN_ONLY}},
    };
    const auto it = kinds.find(cid.substr(0, 3));
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

// A range test that depends on the numeric order of the constants: any type placed between ROBOT
// and VILLAIN counts as a fighter.
bool IsFighter(int type) {
    return type >= CharacterTypes::ROBOT && type <= CharacterTypes::VILLAIN;
}
// Decides two rules: such a character needs a story text, and it must be a collectible or one of
// the forms of a two-form villain. SCAN_ONLY and OUTSIDER records are exempt from both.
bool IsShownInDeck(int type) {
    return type == CharacterTypes::ROBOT || type == CharacterTypes::COMBINED || type == CharacterTypes::VILLAIN ||
           type == CharacterTypes::POWER_UP;
}

// Builds the allowed types for an error message, in ascending order because the set is sorted, for
// example "3 or 4".
std::string KindList(const std::set<int>& kinds) {
    std::string text;
    for (const int kind : kinds)
        text += (text.empty() ? "" : " or ") + std::to_string(kind);
    return text;
}

// Checks everything that can be judged from one record alone and stops at the first failure. Rules
// that involve other records wait for CheckAcrossRecords, as those records may come later in the
// list.
bool CheckRecord(const CharacterData& c, const std::string& where, std::string* error) {
    if (!WellFormedCid(c.charCID))
        return Fail(error, where + ": \"charCID\" \"" + c.charCID +
                               "\" must be a prefix and words of capitals and digits joined by \"_\"");
    const auto kinds = KindsOfPrefix(c.charCID);
    if (!kinds) return Fail(error, where + ": the id must start with VXR_, BOS_, CHR_, ENY_ or SPC_");
    if (!kinds->contains(c.charType))
        return Fail(error, where + ": \"charType\" " + std::to_string(c.charType) + " does not fit the id; " +
                               c.charCID.substr(0, 4) + " characters take " + KindList(*kinds));
    if (c.charNID < 1) return Fail(error, where + ": \"charNID\" must be 1 or more");
    if (c.charName.find_first_not_of(' ') == std::string::npos)
        return Fail(error, where + ": \"charName\" must not be blank");
    if (c.charOrigin < 1 || c.charOrigin > 3)
        return Fail(error, where + ": \"charOrigin\" must be 1, 2 or 3, not " + std::to_string(c.charOrigin));
    if (c.charPackagePose < 1 || c.charPackagePose > kMaxPackagePoses)
        return Fail(error, where + ": \"charPackagePose\" must be 1 to " + std::to_string(kMaxPackagePoses));

    const std::pair<const char*, int> amounts[] = {{"charScanVal", c.charScanVal}, {"charHP", c.charHP},
                                                   {"charATK", c.charATK},         {"charDEF", c.charDEF},
                                                   {"charSPD", c.charSPD},         {"charEXP", c.charEXP}};
    for (const auto& [name, value] : amounts)
        if (value < 0 || value > kMaxStat)
            return Fail(error, where + ": \"" + name + "\" must be 0 to " + std::to_string(kMaxStat) + ", not " +
                                   std::to_string(value));
    // The range check above lets 0 through for each amount; only health and attack of a fighter
    // must be more than that. Defence and speed may stay 0.
    if (IsFighter(c.charType) && (c.charHP == 0 || c.charATK == 0))
        return Fail(error, where + ": a fighter needs \"charHP\" and \"charATK\" above 0");

    const std::pair<const char*, float> car[] = {
        {"charR_SPD", c.charR_SPD}, {"charR_ACC", c.charR_ACC}, {"charR_STR", c.charR_STR}};
    // Counts the car stats above zero. None means no car form and three means a full one; speed
    // 42, acceleration 0 and steering 1.2 give two and are refused.
    int positive = 0;
    for (const auto& [name, value] : car) {
        if (value < 0) return Fail(error, where + ": \"" + name + "\" must not be negative");
        positive += value > 0;
    }
    if (positive > 0) {
        if (c.charType != CharacterTypes::ROBOT)
            return Fail(error, where + ": only robots of type 1 have a car form (car stats must be 0)");
        if (positive < 3) return Fail(error, where + ": a car form needs all of charR_SPD, charR_ACC, charR_STR");
        if (c.charR_SPD < 40.0f || c.charR_SPD > 45.0f)
            return Fail(error, where + ": \"charR_SPD\" (kart base top speed) must be 40 to 45");
        // The limits are float literals because the stored value is a float. 1.6f is slightly more
        // than the double 1.6, so comparing with a double limit would refuse a steering of exactly
        // 1.6.
        if (c.charR_STR < 1.1f || c.charR_STR > 1.6f)
            return Fail(error, where + ": \"charR_STR\" (kart steering) must be 1.1 to 1.6");
    }

    std::string codeError;
    if (c.charType == CharacterTypes::POWER_UP) {
        const auto effect = ParsePowerUpCode(c.charFUNC, &codeError);
        if (!effect) return Fail(error, where + ": \"charFUNC\": " + codeError);
        // A series of 0 means the code names none. Otherwise it has already been shifted to 1 to
        // 3, so it compares directly with charOrigin: a code ending in RAND_0 needs an origin of
        // 1.
        if (effect->anySeries != 0 && effect->anySeries != c.charOrigin)
            return Fail(error, where + ": \"charFUNC\" names series " + std::to_string(effect->anySeries) +
                                   " but \"charOrigin\" is " + std::to_string(c.charOrigin));
    } else if (c.charType == CharacterTypes::COMBINED) {
        // Only the shape of the code is tested here. Whether the named parts exist and are robots
        // is checked in CheckAcrossRecords, once all the records are loaded.
        if (!ParseCombinationCode(c.charFUNC, &codeError)) return Fail(error, where + ": \"charFUNC\": " + codeError);
    } else if (!c.charFUNC.empty()) {
        return Fail(error,
                    where + ": \"charFUNC\" must be empty for a character of type " + std::to_string(c.charType));
    }
    if (IsShownInDeck(c.charType) && c.charStory.find_first_not_of(' ') == std::string::npos)
        return Fail(error, where + ": \"charStory\" must not be blank (the deck shows it)");
    return true;
}

// ---- checks across the asset ----

bool ReadLevelTable(const Json& doc, const char* key, long long minimum, long long maximum, std::vector<int>& out,
                    std::string* error) {
    const std::string name = std::string("game data: \"") + key + "\"";
    const auto it = doc.find(key);
    // The exact length matters later: CheckDefences indexes the multiplier tables by level without
    // a bounds check.
    if (it == doc.end() || !it->is_array() || it->size() != GameDataSO::kLevelEntries)
        return Fail(error, name + " must be a list of " + std::to_string(GameDataSO::kLevelEntries) +
                               " whole numbers (levels 0 to 10)");
    out.clear();
    for (std::size_t level = 0; level < it->size(); ++level) {
        const Json& value = (*it)[level];
        // FitsInt must come first, as it refuses text, fractions and oversized numbers before get
        // is called. After it, reading as long long and then as int loses nothing.
        if (!FitsInt(value) || value.get<long long>() < minimum || value.get<long long>() > maximum)
            return Fail(error, name + " at level " + std::to_string(level) + " must be a whole number from " +
                                   std::to_string(minimum) + " to " + std::to_string(maximum));
        out.push_back(value.get<int>());
    }
    return true;
}

/// Player defence at a level (the robot's level formula, as a fraction of each hit absorbed).
double PlayerDefence(int def, int multiplier, int level) {
    // At level 1 the growth term is multiplied by 0, leaving only the base value. Defence 100 with
    // multiplier 10 at level 5 gives (5 + 10) * 4 + 100 = 160, then 160 / 400 * 0.25 = 0.1. A sum
    // of 1600 reaches a defence of 1.
    return ((def * 0.05 + multiplier) * (level - 1) + def) / 400.0 * 0.25;
}

/// Enemy defence at the player's level: whole quarters, from an integer division by 400.
double EnemyDefence(int def, int multiplier, int level) {
    // Defence 300 with multiplier 20 at level 6 gives (15 + 20) * 5 + 300 = 475, which holds one
    // whole 400, so the result is 0.25. Sums below 400 give 0, and 1600 gives 1.
    return std::floor(std::ceil((def * 0.05 + multiplier) * (level - 1) + def) / 400.0) * 0.25;
}

// Makes sure no fighter reaches a defence of 1 at any level from 1 to kMaxLevel. It needs the
// multiplier tables and the complete character list, because a power-up anywhere in the list can
// raise the result for each player character.
bool CheckDefences(const GameDataSO& data, std::string* error) {
    int strongestDefenceBonus = 0;
    for (const auto& c : data.characterDatas)
        if (c.charType == CharacterTypes::POWER_UP) {
            // The optional is dereferenced untested because CheckRecord has already parsed the
            // same code successfully. A RAND code has no bonuses and so adds nothing here.
            const auto effect = ParsePowerUpCode(c.charFUNC);  // Kept alive for the loop over its bonuses.
            for (const auto& bonus : effect->bonuses)
                if (bonus.stat == "DEF") strongestDefenceBonus = std::max(strongestDefenceBonus, bonus.percent);
        }
    for (const auto& c : data.characterDatas) {
        const bool player = c.charType == CharacterTypes::ROBOT || c.charType == CharacterTypes::COMBINED;
        const bool enemy = c.charType == CharacterTypes::OUTSIDER || c.charType == CharacterTypes::VILLAIN;
        if (!player && !enemy) continue;
        for (int level = 1; level <= GameDataSO::kMaxLevel; ++level) {
            // The power-up factor applies only to the player branch. A player defence of 0.8 with
            // a 30 percent bonus becomes 0.8 * 1.3 = 1.04 and is refused, though it would pass
            // without the bonus.
            const double defence = player ? PlayerDefence(c.charDEF, data.playerStatMultiplier[level], level) *
                                                (1 + strongestDefenceBonus / 100.0)
                                          : EnemyDefence(c.charDEF, data.enemyStatMultiplier[level], level);
            if (defence >= 1)
                return Fail(error, "game data: " + c.charCID + ": \"charDEF\" " + std::to_string(c.charDEF) +
                                       " gives a defence of " + std::to_string(defence) + " at level " +
                                       std::to_string(level) + (player ? " with the strongest DEF power-up" : "") +
                                       "; hits would do no damage or heal");
        }
    }
    return true;
}

// Checks uniqueness, references between records and agreement with the collectible list. The
// lookup map holds views and pointers into `data.characterDatas`, so that list must not change
// while this runs.
bool CheckAcrossRecords(const GameDataSO& data, std::span<const std::string> collectibles, std::string* error) {
    std::map<std::string_view, const CharacterData*> byId;
    std::set<int> numbers;
    for (const auto& c : data.characterDatas) {
        if (!byId.emplace(c.charCID, &c).second) return Fail(error, "game data: " + c.charCID + " appears twice");
        if (!numbers.insert(c.charNID).second)
            return Fail(error,
                        "game data: " + c.charCID + ": \"charNID\" " + std::to_string(c.charNID) + " is already taken");
    }
    auto find = [&](std::string_view cid) -> const CharacterData* {
        const auto it = byId.find(cid);
        return it == byId.end() ? nullptr : it->second;
    };

    for (const auto& c : data.characterDatas) {
        if (c.charType != CharacterTypes::COMBINED) continue;
        // CheckRecord has already accepted this code, so the result is dereferenced without a
        // test.
        const auto parts = ParseCombinationCode(c.charFUNC);  // Kept alive for the loop: the optional owns the list.
        for (const auto& part : *parts) {
            const CharacterData* robot = find(part);
            if (!robot || robot->charType != CharacterTypes::ROBOT || part == c.charCID)
                return Fail(error, "game data: " + c.charCID + ": \"charFUNC\" names " + part +
                                       ", which is not a robot of type 1");
        }
    }

    // An empty list gets its own message; otherwise the first deck character would be blamed for
    // not being a collectible.
    if (collectibles.empty()) return Fail(error, "game data: no collectible ids to check against");
    std::set<std::string_view> collectible(collectibles.begin(), collectibles.end());
    // Holds strings of its own, because `cid + suffix` is a temporary and a view of it would
    // dangle.
    std::set<std::string> forms;  // the two fight forms of a two-form villain's Kivet
    for (const auto& cid : collectibles) {
        const CharacterData* c = find(cid);
        if (!c) return Fail(error, "game data: the collectible " + cid + " has no character record");
        // A BOS_ collectible that is only a scan record stands for a villain with two fight forms.
        // For BOS_X, both BOS_X_A and BOS_X_B must exist as villains; they are remembered so that
        // the deck check below accepts them without being collectibles.
        if (cid.starts_with("BOS_") && c->charType == CharacterTypes::SCAN_ONLY) {
            for (const char* suffix : {"_A", "_B"}) {
                const CharacterData* form = find(cid + suffix);
                if (!form || form->charType != CharacterTypes::VILLAIN)
                    return Fail(error, "game data: " + cid + " is a scan record, so " + cid + suffix +
                                           " must be a villain record (type 4)");
                forms.insert(cid + suffix);
            }
        } else if (cid.starts_with("BOS_") && c->charType != CharacterTypes::VILLAIN) {
            // The id prefix alone would also allow an OUTSIDER, so this narrows what a BOS_
            // collectible may be.
            return Fail(error, "game data: the collectible " + cid + " must be a villain (type 4) or a scan record");
        }
    }
    // The reverse of the loop above: that one finds collectibles without a record, this one finds
    // deck characters that nobody can collect.
    for (const auto& c : data.characterDatas)
        if (IsShownInDeck(c.charType) && !collectible.contains(c.charCID) && !forms.contains(c.charCID))
            return Fail(error, "game data: " + c.charCID + " (type " + std::to_string(c.charType) +
                                   ") would be shown in the deck but is not a collectible");

    if (!find(GameDataSO::kPosterCID))
        return Fail(error, "game data: the poster record " + std::string(GameDataSO::kPosterCID) + " is missing");
    // An OUTSIDER counts as a fighter, so it must have health and attack, but it isn't shown in
    // the deck, so it needs no entry among the collectibles.
    const CharacterData* finalBoss = find(GameDataSO::kFinalBossCID);
    if (!finalBoss || finalBoss->charType != CharacterTypes::OUTSIDER)
        return Fail(error, "game data: the final boss " + std::string(GameDataSO::kFinalBossCID) +
                               " must be a fighter outside the collection (type 3)");
    return CheckDefences(data, error);
}

}  // namespace

// Reads either stat bonuses, as in "X_ATK_20_HP_10", or a series, as in "X_RAND_1"; one code can't
// hold both. The first word must not be empty but is otherwise ignored.
std::optional<PowerUpEffect> ParsePowerUpCode(std::string_view code, std::string* error) {
    const auto words = SplitWords(code);
    const std::string quoted = "power-up code \"" + std::string(code) + "\"";
    if (HasEmptyWord(words) || words.size() < 3) {
        Fail(error, quoted + " must be a first word, then stat and percentage pairs or RAND and a series index");
        return std::nullopt;
    }
    PowerUpEffect effect;
    if (words[1] == "RAND") {
        if (words.size() != 3 || words[2].size() != 1 || words[2][0] < '0' || words[2][0] > '2') {
            Fail(error, quoted + ": RAND takes one series index, 0, 1 or 2");
            return std::nullopt;
        }
        // The index is stored one higher, so "0" becomes 1 and "2" becomes 3. This leaves 0 free
        // to mean no series and matches the numbering of charOrigin.
        effect.anySeries = words[2][0] - '0' + 1;
        return effect;
    }
    // After the first word the rest must form pairs, so the word count is odd: five words hold two
    // pairs, four are refused. This also keeps `words[i + 1]` in bounds in the loop below.
    if ((words.size() - 1) % 2 != 0) {
        Fail(error, quoted + ": every stat needs a percentage");
        return std::nullopt;
    }
    for (std::size_t i = 1; i < words.size(); i += 2) {
        const std::string stat(words[i]);
        if (stat != "ATK" && stat != "DEF" && stat != "HP") {
            Fail(error, quoted + ": unknown stat \"" + stat + "\" (ATK, DEF or HP)");
            return std::nullopt;
        }
        // Position 1 is the first pair, so "X_ATK_20_HP_10" passes and "X_HP_10_ATK_20" is
        // refused. DEF and HP may come in either order.
        if (stat == "ATK" && i != 1) {
            Fail(error, quoted + ": an ATK bonus must be the first pair");
            return std::nullopt;
        }
        for (const auto& bonus : effect.bonuses)
            if (bonus.stat == stat) {
                Fail(error, quoted + ": " + stat + " appears twice");
                return std::nullopt;
            }
        const auto percent = ReadPercent(words[i + 1]);
        if (!percent) {
            Fail(error, quoted + ": the percentage of " + stat + " must be a whole number from 1 to 100");
            return std::nullopt;
        }
        effect.bonuses.push_back({stat, *percent});
    }
    return effect;
}

// Joins the words after the first in twos: "X_VXR_A_VXR_B" gives "VXR_A" and "VXR_B". At least
// five words are needed for two parts, and a robot id of three words can't be expressed. The ids
// are not looked up here.
std::optional<std::vector<std::string>> ParseCombinationCode(std::string_view code, std::string* error) {
    const auto words = SplitWords(code);
    const std::string quoted = "combination code \"" + std::string(code) + "\"";
    if (HasEmptyWord(words) || words.size() < 5 || (words.size() - 1) % 2 != 0) {
        Fail(error, quoted + " must be a first word, then two or more robot ids of two words each");
        return std::nullopt;
    }
    std::vector<std::string> parts;
    for (std::size_t i = 1; i < words.size(); i += 2) {
        std::string part = std::string(words[i]) + "_" + std::string(words[i + 1]);
        for (const auto& known : parts)
            if (known == part) {
                Fail(error, quoted + ": " + part + " appears twice");
                return std::nullopt;
            }
        parts.push_back(std::move(part));
    }
    return parts;
}

// Returns a complete, checked object or nothing; a partly filled one is never handed out.
// `collectibles` is only read during the call.
std::optional<GameDataSO> GameDataSO::FromJson(std::string_view json, std::span<const std::string> collectibles,
                                               std::string* error) {
    // The last argument turns exceptions off, so malformed text yields a discarded value that the
    // next test catches.
    const Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(error, "game data: not a JSON object");
        return std::nullopt;
    }
    // "description" is accepted but not stored, so it is lost when the data is written again with
    // ToJson.
    for (const auto& [key, value] : doc.items())
        if (key != "description" && key != "expTreshold" && key != "playerStatMultiplier" &&
            key != "enemyStatMultiplier" && key != "characterDatas") {
            Fail(error, "game data: unknown field \"" + key + "\"");
            return std::nullopt;
        }
    GameDataSO data;
    // The tables are read in this order and the first failure skips the rest, so `error` describes
    // one problem. A threshold must be at least 1, while a multiplier may be 0.
    if (!ReadLevelTable(doc, "expTreshold", 1, kMaxThreshold, data.expTreshold, error) ||
        !ReadLevelTable(doc, "playerStatMultiplier", 0, kMaxMultiplier, data.playerStatMultiplier, error) ||
        !ReadLevelTable(doc, "enemyStatMultiplier", 0, kMaxMultiplier, data.enemyStatMultiplier, error))
        return std::nullopt;

    const auto list = doc.find("characterDatas");
    if (list == doc.end() || !list->is_array() || list->empty()) {
        Fail(error, "game data: \"characterDatas\" must be a non-empty list");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Messages use the position in the list until the id has been read, then switch to the id.
        // A record with an empty id keeps its position, so it can still be found.
        std::string where = "game data: characterDatas[" + std::to_string(i) + "]";
        auto character = ReadCharacter((*list)[i], where, error);
        if (!character) return std::nullopt;
        if (!character->charCID.empty()) where = "game data: " + character->charCID;
        if (!CheckRecord(*character, where, error)) return std::nullopt;
        data.characterDatas.push_back(std::move(*character));
    }
    // Must follow the loop, since a combination may name a robot that comes later in the list.
    if (!CheckAcrossRecords(data, collectibles, error)) return std::nullopt;
    return data;
}

// Checks against the built-in collectible list; the longer overload lets the caller supply another
// one.
std::optional<GameDataSO> GameDataSO::FromJson(std::string_view json, std::string* error) {
    return FromJson(json, CharacterList::Builtin().ids(), error);
}

std::string_view GameDataSO::ShippedJson() {
    // The view's length is found by scanning for the terminating null, so the embedded text must
    // end with one and can't contain one earlier.
    return embedded::game_data_json;
}

std::string GameDataSO::ToJson() const {
    // The ordered JSON type keeps keys in the order they are added; the plain one would sort them
    // by name. The records therefore follow the order of kFields.
    nlohmann::ordered_json doc;
    doc["expTreshold"] = expTreshold;
    doc["playerStatMultiplier"] = playerStatMultiplier;
    doc["enemyStatMultiplier"] = enemyStatMultiplier;
    doc["characterDatas"] = nlohmann::ordered_json::array();
    for (const auto& c : characterDatas) {
        nlohmann::ordered_json record;
        for (const auto& field : kFields)
            std::visit(
                [&](auto member) {
                    // Only floats need the detour through ShortestDouble; whole numbers and text
                    // are written as they are.
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(c.*member)>, float>)
                        record[field.name] = ShortestDouble(c.*member);
                    else
                        record[field.name] = c.*member;
                },
                field.member);
        doc["characterDatas"].push_back(std::move(record));
    }
    return doc.dump(2);
}

// A linear search for an exact match that gives null when the id is absent. The pointer refers
// into `characterDatas` and becomes invalid if that list is reallocated or destroyed.
const CharacterData* GameDataSO::Find(std::string_view cid) const {
    for (const auto& c : characterDatas)
        if (c.charCID == cid) return &c;
    return nullptr;
}

}  // namespace vexor
