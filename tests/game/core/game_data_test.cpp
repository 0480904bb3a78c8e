/*
 * Checks the game's fixed data: the character asset, the boss table and the large-robot set that
 * must agree with it, and the codes held in charFUNC. The shipped tests load the built-in content
 * and pin rules that span several tables, along with some exact counts. The refusal tests work the
 * other way round: they take a valid document, break something in each case and look for a telling
 * piece of the error text. A small fixture asset comes with its own list of collectible ids, so
 * its cases do not depend on the shipped characters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/boss_table.h"
#include "game/core/game_data_so.h"
#include "game/core/large_robot_set.h"
#include "game/progress/character_list.h"

namespace vexor {
namespace {

using Json = nlohmann::json;

// A load failure is recorded with EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller then gets an empty asset, so the error text is
// reported instead of an empty optional being read.
GameDataSO LoadShipped() {
    std::string error;
    auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), &error);
    EXPECT_TRUE(data) << error;
    return data ? *data : GameDataSO{};
}

// ---- the shipped content ----

TEST(ShippedGameData, LoadsWithARecordForEveryCollectible) {
    const GameDataSO data = LoadShipped();
    for (const auto& cid : CharacterList::Builtin().ids())
        EXPECT_NE(data.Find(cid), nullptr) << cid;
    // These ids are checked by name whether or not the collectible list contains them: two fight
    // forms, the final boss, the poster and two enemies.
    for (const char* cid : {"BOS_MORDAK_A", "BOS_MORDAK_B", "BOS_APEX", "SPC_POSTER", "ENY_UNIT_A", "ENY_UNIT_B"})
        EXPECT_NE(data.Find(cid), nullptr) << cid;
    // The two Mordak forms are fought, so they carry fighting stats; the Kivet's score comes from the first form.
    EXPECT_GT(data.Find("BOS_MORDAK_B")->charHP, 0);
    EXPECT_GT(data.Find("BOS_MORDAK_A")->charScanVal, 0);
    EXPECT_GT(data.Find("SPC_POSTER")->charScanVal, 0);
}

TEST(ShippedGameData, ThresholdsArePositiveAndIncreasing) {
    const GameDataSO data = LoadShipped();
    // Has to stop the test on a wrong length, because the loop below indexes the lists by level.
    ASSERT_EQ(data.expTreshold.size(), GameDataSO::kLevelEntries);
    EXPECT_GT(data.expTreshold[0], 0);
    for (std::size_t level = 1; level < data.expTreshold.size(); ++level) {
        // Thresholds must rise strictly, whereas the two multiplier lists below may stay level
        // from one entry to the next.
        EXPECT_GT(data.expTreshold[level], data.expTreshold[level - 1]) << "level " << level;
        EXPECT_GE(data.playerStatMultiplier[level], data.playerStatMultiplier[level - 1]) << "level " << level;
        EXPECT_GE(data.enemyStatMultiplier[level], data.enemyStatMultiplier[level - 1]) << "level " << level;
    }
}

TEST(ShippedGameData, PowerUpCodesReadAsStatPercentagePairs) {
    const GameDataSO data = LoadShipped();
    int powerUps = 0;
    for (const auto& c : data.characterDatas) {
        if (c.charType != CharacterTypes::POWER_UP) continue;
        ++powerUps;
        std::string error;
        const auto effect = ParsePowerUpCode(c.charFUNC, &error);
        ASSERT_TRUE(effect) << c.charCID << ": " << error;
        // Both sides are bools, so this demands exactly one of the two effects. A code with
        // bonuses gives false and true, an any-series code gives true and false; a code with both
        // effects or with neither would make the sides equal.
        EXPECT_NE(effect->bonuses.empty(), effect->anySeries == 0) << c.charCID;
    }
    // An exact count, so adding or removing a power-up in the shipped data means changing this
    // number too.
    EXPECT_EQ(powerUps, 16);
    // The selection panel shows these three as "Use Any Vexor" of their own series.
    const std::pair<const char*, int> anyRobot[] = {{"CHR_UNIT_A", 1}, {"CHR_UNIT_B", 2}, {"CHR_UNIT_C", 3}};
    for (const auto& [cid, series] : anyRobot) {
        EXPECT_EQ(ParsePowerUpCode(data.Find(cid)->charFUNC)->anySeries, series) << cid;
        // The series a code names and the character's own origin must agree; the loader refuses an
        // asset where they differ.
        EXPECT_EQ(data.Find(cid)->charOrigin, series) << cid;
    }
}

TEST(ShippedGameData, RobotsWithACarMatchTheKartTable) {
    const GameDataSO data = LoadShipped();
    int cars = 0;
    for (const auto& c : data.characterDatas) {
        // A speed of 0 marks a character without a car, so such characters are skipped and not
        // held to the ranges below.
        if (c.charR_SPD <= 0) continue;
        ++cars;
        EXPECT_EQ(c.charType, CharacterTypes::ROBOT) << c.charCID;
        EXPECT_GT(c.charR_ACC, 0) << c.charCID;
        // The bounds are written as floats because the fields are floats. 1.6f is slightly larger
        // than the double 1.6, so a robot with exactly 1.6 steering would fail against a bound
        // written without the suffix.
        EXPECT_GE(c.charR_SPD, 40.0f) << c.charCID;
        EXPECT_LE(c.charR_SPD, 45.0f) << c.charCID;
        EXPECT_GE(c.charR_STR, 1.1f) << c.charCID;
        EXPECT_LE(c.charR_STR, 1.6f) << c.charCID;
    }
    EXPECT_EQ(cars, 18);  // the kart table's rows
    // The car panel's default pick races in its own car; the first starter has no car form in the city.
    EXPECT_GT(data.Find("VXR_UNIT_B")->charR_SPD, 0);
    EXPECT_EQ(data.Find("VXR_UNIT_A")->charR_SPD, 0);
}

TEST(ShippedGameData, BossTableMatchesTheCharacters) {
    const GameDataSO data = LoadShipped();
    const BossTable& table = BossTable::Builtin();
    std::string error;
    EXPECT_TRUE(table.MatchesCharacters(data, &error)) << error;

    ASSERT_NE(table.Entry(2, 1), nullptr);
    EXPECT_EQ(table.Entry(2, 1)->cid, "BOS_MORDAK");
    EXPECT_EQ(table.DisplayName("BOS_MORDAK"), "Mordak Vane");
    // Counts bosses per area over the whole table. Nine bosses on three maps with three areas each
    // must give 3 for every area.
    int perSlot[BossTable::kAreaCount] = {};
    const auto& order = CharacterList::Builtin().ids();
    for (const auto& entry : table.entries()) {
        // The lookup answers with the area alone, so bosses on different maps can return the same
        // number.
        EXPECT_EQ(table.GetBosAreaID(entry.cid), entry.bossArea) << entry.cid;
        ++perSlot[entry.bossArea];
        // An altar offers the fight only once the boss's Kivet is scanned, so every boss is a collectible.
        EXPECT_NE(std::find(order.begin(), order.end(), entry.cid), order.end()) << entry.cid;
    }
    for (const int count : perSlot)
        EXPECT_EQ(count, 3);
    // Ids without an altar give -1. That includes the two fight forms, since the altar is listed
    // under BOS_MORDAK, and also the empty id.
    for (const char* other : {"BOS_MORDAK_A", "BOS_MORDAK_B", "BOS_APEX", "VXR_UNIT_A", ""})
        EXPECT_EQ(table.GetBosAreaID(other), -1) << other;
    // Both indexes run from 0 to 2, so -1 and 3 lie just outside the table and give null.
    EXPECT_EQ(table.Entry(-1, 0), nullptr);
    EXPECT_EQ(table.Entry(0, 3), nullptr);
    EXPECT_EQ(table.DisplayName("BOS_APEX"), "");
}

TEST(ShippedGameData, TwelveLargeRobotsAllPlayable) {
    const GameDataSO data = LoadShipped();
    const LargeRobotSet& large = LargeRobotSet::Builtin();
    std::string error;
    EXPECT_TRUE(large.MatchesCharacters(data, &error)) << error;
    EXPECT_EQ(large.ids().size(), 12u);
    // VXR_UNIT_B is an ordinary robot with a car, so this shows that the set does not answer yes
    // to any VXR_ id.
    EXPECT_FALSE(large.IsLargeRobot("VXR_UNIT_B"));
}

// ---- authoring and codes ----

TEST(GameDataSO, AuthoredAssetRoundTripsThroughJson) {
    const GameDataSO shipped = LoadShipped();
    GameDataSO authored;
    // Saved first with only three entries so that the next call has something to replace.
    // Appending would leave 3 + 11 = 14 entries, and the loader insists on 11.
    authored.SaveExpTreshold({1, 2, 3});
    authored.SaveExpTreshold(shipped.expTreshold);  // replaces, never appends
    authored.SavePlayerStatMultiplier(shipped.playerStatMultiplier);
    authored.SaveEnemyStatMultiplier(shipped.enemyStatMultiplier);
    for (const auto& c : shipped.characterDatas)
        authored.SaveCharacterData(c);

    const std::string json = authored.ToJson();
    std::string error;
    // Reading back runs the loader's checks too, so the authored asset has to be complete and
    // valid, which is why each shipped character was saved into it.
    const auto back = GameDataSO::FromJson(json, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->expTreshold, shipped.expTreshold);
    EXPECT_EQ(back->playerStatMultiplier, shipped.playerStatMultiplier);
    EXPECT_EQ(back->enemyStatMultiplier, shipped.enemyStatMultiplier);
    EXPECT_EQ(back->characterDatas, shipped.characterDatas);
    // Car stats are written as their shortest decimals, not as widened floats.
    EXPECT_NE(json.find("\"charR_STR\": 1.35"), std::string::npos);
}

TEST(PowerUpCode, ReadsPairsOrAnySeries) {
    struct Case {
        const char* code;
        std::vector<PowerUpBonus> bonuses;
        int anySeries;
    };
    // The first word of a code is passed over, X as well as PWR, and the rest is read as pairs of
    // stat and percentage. RAND is counted from 0 in the code but anySeries from 1, because 0
    // there means that no series is named: PWR_RAND_2 gives 3.
    const Case cases[] = {
        {"X_ATK_10_DEF_5", {{"ATK", 10}, {"DEF", 5}}, 0},
        {"X_HP_20", {{"HP", 20}}, 0},
        {"PWR_DEF_15_HP_100", {{"DEF", 15}, {"HP", 100}}, 0},
        {"PWR_RAND_0", {}, 1},
        {"PWR_RAND_2", {}, 3},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto effect = ParsePowerUpCode(c.code, &error);
        ASSERT_TRUE(effect) << c.code << ": " << error;
        EXPECT_EQ(effect->bonuses, c.bonuses) << c.code;
        EXPECT_EQ(effect->anySeries, c.anySeries) << c.code;
    }
    // Each part of a combination is an id of two words, so the four words after INT are cut into
    // VXR_A and VXR_B.
    const auto parts = ParseCombinationCode("INT_VXR_A_VXR_B");
    ASSERT_TRUE(parts);
    EXPECT_EQ(*parts, (std::vector<std::string>{"VXR_A", "VXR_B"}));
}

// ---- malformed game data ----

/// A change to a valid document and the error text it must bring.
struct RefusedCase {
    const char* what;
    // Edits the document in place; the runner hands it a private copy.
    std::function<void(Json&)> change;
    // A piece of the expected message, not the whole of it, chosen to show which check refused the
    // document.
    const char* error;
};

/// Applies each change to a copy of `valid` and expects `load` to refuse it with the case's error text.
template <std::size_t N, class Load>
void ExpectRefused(const Json& valid, const RefusedCase (&cases)[N], Load load) {
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the changes from adding up, so a refusal can be put
        // down to this case alone.
        Json doc = valid;
        c.change(doc);
        std::string error;
        // The document is turned back into text first, so the loader goes through its normal
        // parsing.
        EXPECT_FALSE(load(doc.dump(), &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

// Builds a record whose numbers suit a fighter without a car; callers then adjust what their kind
// of character needs. The origin is fixed at 1, so the only any-series code that fits such a
// record is PWR_RAND_0, which names series 1.
Json Character(const char* cid, int nid, int type, const char* func = "") {
    return {{"charNID", nid},
            {"charCID", cid},
            {"charName", std::string("Nama ") + cid},
            {"charOrigin", 1},
            {"charType", type},
            {"charPackagePose", 1},
            {"charScanVal", 100},
            {"charHP", 400},
            {"charATK", 40},
            {"charDEF", 100},
            {"charSPD", 10},
            {"charEXP", 0},
            {"charR_SPD", 0.0},
            {"charR_ACC", 0.0},
            {"charR_STR", 0.0},
            {"charFUNC", func},
            {"charStory", "Cerita singkat."}};
}

// The ids a player can collect in the fixture world. Each needs a record, and a robot or other
// deck character missing from this list is refused, as the VXR_GHOST case shows. The twin's two
// forms, the final boss, the enemy and the poster are left out and are still valid.
const std::vector<std::string> kFixtureCollectibles = {"VXR_ALFA", "VXR_BETA", "VXR_DUO", "BOS_ONE",
                                                       "BOS_TWIN", "CHR_ANY",  "CHR_AID"};

/// A small valid asset: a robot with a car, one without, their combination, a villain, a two-form villain's Kivet,
/// two power-ups, the final boss, an enemy and the poster.
Json Fixture() {
    Json car = Character("VXR_ALFA", 1, 1);
    // The three car stats go together: the loader refuses a car with one of them at 0, so a robot
    // has either all three or none.
    car["charR_SPD"] = 42.5;
    car["charR_ACC"] = 5.0;
    car["charR_STR"] = 1.35;
    // The collectible entry of a two-form villain is only a scan record, with type 0 and neither
    // health nor attack. The fights belong to BOS_TWIN_A and BOS_TWIN_B, and the asset becomes
    // invalid if one of them is missing.
    Json twin = Character("BOS_TWIN", 5, 0);
    twin["charHP"] = twin["charATK"] = 0;
    Json poster = Character("SPC_POSTER", 12, 0);
    poster["charHP"] = poster["charATK"] = 0;
    // The JSON library turns a braced list into an object when each element is a pair starting
    // with text, and into an array otherwise. The number lists have 11 entries each, with the
    // position as the level, so position 0 is level 0.
    return {{"expTreshold", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}},
            {"playerStatMultiplier", {0, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
            {"enemyStatMultiplier", {0, 0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
            {"characterDatas",
             {car, Character("VXR_BETA", 2, 1), Character("VXR_DUO", 3, 2, "INT_VXR_ALFA_VXR_BETA"),
              Character("BOS_ONE", 4, 4), twin, Character("BOS_TWIN_A", 6, 4), Character("BOS_TWIN_B", 7, 4),
              Character("CHR_ANY", 8, 5, "PWR_RAND_0"), Character("CHR_AID", 9, 5, "PWR_ATK_10_DEF_20"),
              Character("BOS_APEX", 10, 3), Character("ENY_GRUNT", 11, 3), poster}}};
}

// Returns a reference into the document, so a case can assign to a field directly. Adding or
// erasing characters afterwards can leave that reference dangling.
Json& Record(Json& doc, const char* cid) {
    for (auto& c : doc["characterDatas"])
        if (c["charCID"] == cid) return c;
    // Throwing makes a mistyped id fail the test at once, where returning some other record would
    // let the case change the wrong character.
    throw std::logic_error(std::string("no fixture record ") + cid);
}

// An unknown id leaves the document as it was. The case then fails, because the loader accepts the
// unchanged fixture.
void Remove(Json& doc, const char* cid) {
    auto& list = doc["characterDatas"];
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["charCID"] == cid) {
            // Erasing invalidates the iterator, so the function returns at once instead of
            // continuing the loop.
            list.erase(it);
            return;
        }
}

// The refusal cases rest on this test: if the plain fixture were already invalid, a document could
// be refused for a reason that has nothing to do with the change made to it.
TEST(GameDataSO, FixtureIsValid) {
    std::string error;
    const auto data = GameDataSO::FromJson(Fixture().dump(), kFixtureCollectibles, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->Find("VXR_ALFA")->charR_STR, 1.35f);
}

// When a validation rule changes, its row here usually has to change with it, because the rows
// quote parts of the messages. Positions in those messages count from 0: VXR_BETA is the second
// character, so its missing story is reported under [1].
TEST(GameDataSO, MalformedAssetsGiveClearErrors) {
    // Some rows depend on fixture values. erase(10) drops the last of the 11 thresholds, and 1LL
    // << 40 is far beyond a 32-bit integer. PWR_RAND_1 is well formed but names series 2, while
    // the record's origin is 1. PWR_HP_+5 shows that a percentage must be plain digits, even
    // though many number parsers would read it as 5. Renaming ENY_GRUNT to BOS_APEX creates a
    // duplicate id without changing the number of records.
    const RefusedCase cases[] = {
        {"not an object", [](Json& d) { d = Json::array(); }, "game data: not a JSON object"},
        {"unknown top field", [](Json& d) { d["expThreshold"] = 1; }, "unknown field \"expThreshold\""},
        {"ten thresholds", [](Json& d) { d["expTreshold"].erase(10); }, "\"expTreshold\" must be a list of 11"},
        {"zero threshold", [](Json& d) { d["expTreshold"][3] = 0; }, "\"expTreshold\" at level 3"},
        {"fractional threshold", [](Json& d) { d["expTreshold"][4] = 2.5; }, "\"expTreshold\" at level 4"},
        {"negative multiplier", [](Json& d) { d["enemyStatMultiplier"][2] = -1; },
         "\"enemyStatMultiplier\" at level 2"},
        {"no characters", [](Json& d) { d["characterDatas"] = Json::array(); }, "non-empty list"},
        {"record not an object", [](Json& d) { d["characterDatas"][0] = 5; }, "characterDatas[0]: a character must"},
        {"missing field", [](Json& d) { Record(d, "VXR_BETA").erase("charStory"); }, "[1]: \"charStory\" is missing"},
        {"misspelt field", [](Json& d) { Record(d, "VXR_BETA")["charHp"] = 1; }, "unknown field \"charHp\""},
        {"text for a number", [](Json& d) { Record(d, "VXR_BETA")["charHP"] = "400"; }, "\"charHP\" must be a whole"},
        {"fraction for an int", [](Json& d) { Record(d, "VXR_BETA")["charATK"] = 2.5; }, "\"charATK\" must be a whole"},
        {"int out of range", [](Json& d) { Record(d, "VXR_BETA")["charDEF"] = 1LL << 40; }, "\"charDEF\" must be a"},
        {"text for a float", [](Json& d) { Record(d, "VXR_ALFA")["charR_SPD"] = "fast"; }, "\"charR_SPD\" must be a"},
        {"number for text", [](Json& d) { Record(d, "VXR_BETA")["charName"] = 7; }, "\"charName\" must be text"},
        {"lower-case id", [](Json& d) { Record(d, "ENY_GRUNT")["charCID"] = "ENY_grunt"; }, "words of capitals"},
        {"unknown prefix", [](Json& d) { Record(d, "ENY_GRUNT")["charCID"] = "MOB_GRUNT"; }, "must start with VXR_"},
        {"kind against prefix", [](Json& d) { Record(d, "CHR_AID")["charType"] = 4; }, "CHR_AID: \"charType\" 4"},
        {"number below 1", [](Json& d) { Record(d, "VXR_BETA")["charNID"] = 0; }, "VXR_BETA: \"charNID\" must be 1"},
        {"blank name", [](Json& d) { Record(d, "VXR_BETA")["charName"] = "  "; }, "\"charName\" must not be blank"},
        {"series 4", [](Json& d) { Record(d, "VXR_BETA")["charOrigin"] = 4; }, "\"charOrigin\" must be 1, 2 or 3"},
        {"no pose", [](Json& d) { Record(d, "VXR_BETA")["charPackagePose"] = 0; }, "\"charPackagePose\" must be 1"},
        {"negative score", [](Json& d) { Record(d, "VXR_BETA")["charScanVal"] = -5; }, "\"charScanVal\" must be 0"},
        {"huge health", [](Json& d) { Record(d, "VXR_BETA")["charHP"] = 2000000; }, "\"charHP\" must be 0 to"},
        {"fighter without health", [](Json& d) { Record(d, "BOS_ONE")["charHP"] = 0; }, "BOS_ONE: a fighter needs"},
        {"car on a combined robot", [](Json& d) { Record(d, "VXR_DUO")["charR_SPD"] = 42; }, "only robots of type 1"},
        {"half a car", [](Json& d) { Record(d, "VXR_ALFA")["charR_ACC"] = 0; }, "needs all of"},
        {"negative car stat", [](Json& d) { Record(d, "VXR_BETA")["charR_STR"] = -1; }, "must not be negative"},
        {"too fast", [](Json& d) { Record(d, "VXR_ALFA")["charR_SPD"] = 50; }, "\"charR_SPD\" (kart base top speed)"},
        {"oversteer", [](Json& d) { Record(d, "VXR_ALFA")["charR_STR"] = 2; }, "\"charR_STR\" (kart steering)"},
        {"stat without value", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = "PWR_ATK_10_DEF"; }, "needs a percent"},
        {"attack bonus not first", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = "PWR_DEF_5_ATK_10"; },
         "an ATK bonus must be the first pair"},
        {"zero percent", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = "PWR_HP_0"; }, "from 1 to 100"},
        {"signed percent", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = "PWR_HP_+5"; }, "from 1 to 100"},
        {"unknown stat", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = "PWR_SPD_10"; }, "unknown stat \"SPD\""},
        {"stat twice", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = "PWR_HP_5_HP_5"; }, "HP appears twice"},
        {"empty power-up code", [](Json& d) { Record(d, "CHR_AID")["charFUNC"] = ""; }, "power-up code \"\""},
        {"series of another origin", [](Json& d) { Record(d, "CHR_ANY")["charFUNC"] = "PWR_RAND_1"; },
         "names series 2 but \"charOrigin\" is 1"},
        {"series index 3", [](Json& d) { Record(d, "CHR_ANY")["charFUNC"] = "PWR_RAND_3"; }, "RAND takes one"},
        {"one-part combination", [](Json& d) { Record(d, "VXR_DUO")["charFUNC"] = "INT_VXR_ALFA"; }, "two or more"},
        {"odd combination", [](Json& d) { Record(d, "VXR_DUO")["charFUNC"] = "INT_VXR_ALFA_VXR"; }, "two or more"},
        {"part missing", [](Json& d) { Record(d, "VXR_DUO")["charFUNC"] = "INT_VXR_ALFA_VXR_GHOST"; },
         "VXR_DUO: \"charFUNC\" names VXR_GHOST, which is not a robot"},
        {"part is itself", [](Json& d) { Record(d, "VXR_DUO")["charFUNC"] = "INT_VXR_ALFA_VXR_DUO"; },
         "names VXR_DUO, which is not a robot"},
        {"code on a villain", [](Json& d) { Record(d, "BOS_ONE")["charFUNC"] = "PWR_ATK_5"; }, "must be empty"},
        {"blank story in the deck", [](Json& d) { Record(d, "BOS_ONE")["charStory"] = ""; }, "\"charStory\" must not"},
        {"id twice", [](Json& d) { Record(d, "ENY_GRUNT")["charCID"] = "BOS_APEX"; }, "BOS_APEX appears twice"},
        {"number twice", [](Json& d) { Record(d, "ENY_GRUNT")["charNID"] = 1; }, "\"charNID\" 1 is already taken"},
        {"collectible missing", [](Json& d) { Remove(d, "BOS_ONE"); }, "the collectible BOS_ONE has no character"},
        {"collectible boss not a villain", [](Json& d) { Record(d, "BOS_ONE")["charType"] = 3; },
         "the collectible BOS_ONE must be a villain"},
        {"scan record without a form", [](Json& d) { Remove(d, "BOS_TWIN_B"); }, "BOS_TWIN_B must be a villain"},
        {"deck character nobody can scan",
         [](Json& d) { d["characterDatas"].push_back(Character("VXR_GHOST", 40, 1)); },
         "VXR_GHOST (type 1) would be shown in the deck"},
        {"no poster", [](Json& d) { Remove(d, "SPC_POSTER"); }, "the poster record SPC_POSTER is missing"},
        {"no final boss", [](Json& d) { Remove(d, "BOS_APEX"); }, "the final boss BOS_APEX must be"},
        {"robot defence reaches 1", [](Json& d) { Record(d, "VXR_BETA")["charDEF"] = 900; },
         "VXR_BETA: \"charDEF\" 900 gives a defence of"},
        {"enemy defence reaches 1", [](Json& d) { Record(d, "ENY_GRUNT")["charDEF"] = 1500; },
         "ENY_GRUNT: \"charDEF\" 1500 gives a defence of"},
    };
    // Binds the fixture's collectible ids, so that the loader fits the two-argument call the
    // runner makes, and reduces the result to whether an asset came back.
    ExpectRefused(Fixture(), cases, [](const std::string& json, std::string* error) {
        return GameDataSO::FromJson(json, kFixtureCollectibles, error).has_value();
    });
    std::string error;
    // Cut-off text cannot be a row in the table, since a row edits a parsed document and writing
    // that out always gives well-formed JSON. A parse failure has to end in the same message as a
    // document that is not an object, without an exception reaching the caller.
    EXPECT_FALSE(GameDataSO::FromJson("{\"expTreshold\": [1,", kFixtureCollectibles, &error));
    EXPECT_EQ(error, "game data: not a JSON object");
    // The document is valid this time; the empty id list alone causes the refusal, since the
    // collectible checks would have nothing to compare. The exact match below also shows that the
    // new message replaces the previous one and is not appended to it.
    EXPECT_FALSE(GameDataSO::FromJson(Fixture().dump(), {}, &error));
    EXPECT_EQ(error, "game data: no collectible ids to check against");
}

// ---- malformed boss tables and large-robot sets ----

Json AsJson(const BossTable& table) {
    // Rebuilds the document from the loaded table. The four field names have to be exactly those
    // the loader expects, because it refuses an entry with an extra field.
    Json doc = {{"bosses", Json::array()}};
    for (const auto& e : table.entries())
        doc["bosses"].push_back({{"mapIndex", e.mapIndex}, {"bossArea", e.bossArea}, {"cid", e.cid}, {"name", e.name}});
    return doc;
}

TEST(BossTable, MalformedTablesGiveClearErrors) {
    const Json shipped = AsJson(BossTable::Builtin());
    // Confirms that the rebuilt document is accepted before any case breaks it; otherwise the
    // refusals below would prove nothing.
    ASSERT_TRUE(BossTable::FromJson(shipped.dump()));
    // Entries count from 0, so entry 8 is the ninth and last. Moving it to area 1 puts it on a
    // place of map 2 that is already taken, and calling it BOS_KRAGG repeats the id of entry 0.
    const RefusedCase cases[] = {
        {"eight bosses", [](Json& d) { d["bosses"].erase(8); }, "lists nine bosses"},
        {"slot twice", [](Json& d) { d["bosses"][8]["bossArea"] = 1; }, "entry 8: map 2, area 1 already has a boss"},
        {"boss twice", [](Json& d) { d["bosses"][8]["cid"] = "BOS_KRAGG"; }, "entry 8: BOS_KRAGG stands at two altars"},
        {"fourth map", [](Json& d) { d["bosses"][3]["mapIndex"] = 3; }, "entry 3: \"mapIndex\" and \"bossArea\""},
        {"robot as boss", [](Json& d) { d["bosses"][0]["cid"] = "VXR_UNIT_A"; }, "entry 0: \"cid\" must be a BOS_"},
        {"no name", [](Json& d) { d["bosses"][0]["name"] = ""; }, "entry 0: \"name\" must be a display name"},
        {"extra field", [](Json& d) { d["bosses"][0]["hp"] = 5; }, "entry 0 must hold exactly"},
    };
    ExpectRefused(shipped, cases, [](const std::string& json, std::string* error) {
        return BossTable::FromJson(json, error).has_value();
    });
}

TEST(BossTable, MismatchWithTheCharactersIsReported) {
    const GameDataSO shipped = LoadShipped();
    struct Case {
        const char* what;
        // Receives both sides, so a case can break either the table or the characters.
        std::function<void(Json&, GameDataSO&)> change;
        const char* error;
    };
    // The tables in these cases are well formed on their own: BOS_APEX and BOS_GHOST are
    // acceptable BOS_ ids. The fault shows only when the table is compared with the character
    // records.
    const Case cases[] = {
        {"another name", [](Json& t, GameDataSO&) { t["bosses"][0]["name"] = "Kragg"; },
         "BOS_KRAGG is called \"Kragg\" but its character record says"},
        {"not a villain", [](Json& t, GameDataSO&) { t["bosses"][0]["cid"] = "BOS_APEX"; },
         "BOS_APEX is not a villain"},
        {"no record", [](Json& t, GameDataSO&) { t["bosses"][0]["cid"] = "BOS_GHOST"; },
         "BOS_GHOST has no character record"},
        {"two-form boss without its forms",
         [](Json&, GameDataSO& d) {
             // Taking away one form is enough to bring the error, although BOS_MORDAK_B is still
             // there.
             std::erase_if(d.characterDatas, [](auto& c) { return c.charCID == "BOS_MORDAK_A"; });
         },
         "BOS_MORDAK is a scan record without its two fight forms"},
    };
    for (const auto& c : cases) {
        Json doc = AsJson(BossTable::Builtin());
        // Copied for each case, because a change may erase characters that the following cases
        // need.
        GameDataSO data = shipped;
        c.change(doc, data);
        const auto table = BossTable::FromJson(doc.dump());
        // The changed table must still load; a refusal at this point would mean the case never
        // reached the comparison it is meant to test.
        ASSERT_TRUE(table) << c.what;
        std::string error;
        EXPECT_FALSE(table->MatchesCharacters(data, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

TEST(LargeRobotSet, MalformedSetsGiveClearErrors) {
    // These faults can be seen in the document alone, without the character table: the wrong kind
    // of document, an empty list, an id that is not a robot's, and a repeated id.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "must be a JSON object"},
        {R"({"largeRobots": []})", "non-empty list"},
        {R"({"largeRobots": ["VXR_TITAN", "BOS_KRAGG"]})", "every entry must be a VXR_ id"},
        {R"({"largeRobots": ["VXR_TITAN", "VXR_TITAN"]})", "VXR_TITAN appears twice"},
    };
    for (const auto& [json, expected] : cases) {
        std::string error;
        EXPECT_FALSE(LargeRobotSet::FromJson(json, &error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << json << ": got \"" << error << "\"";
    }
    // VXR_GHOST has the right form, so loading succeeds. Only the comparison with the character
    // table finds that no such robot exists, so a caller has to run both steps.
    const auto unknown = LargeRobotSet::FromJson(R"({"largeRobots": ["VXR_TITAN", "VXR_GHOST"]})");
    ASSERT_TRUE(unknown);
    std::string error;
    EXPECT_FALSE(unknown->MatchesCharacters(LoadShipped(), &error));
    // The whole message is compared, and it names VXR_GHOST alone, so VXR_TITAN has to remain a
    // playable robot in the shipped data for this test to pass.
    EXPECT_EQ(error, "large robots: VXR_GHOST is not a playable robot of the character table");
}

}  // namespace
}  // namespace vexor
