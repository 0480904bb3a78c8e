/*
 * Parses arena content from JSON text and checks both outcomes: the content's own data yields the
 * expected fighters and settings, and malformed data yields no content plus an error text naming
 * the offending field. Each bad case breaks one rule, and the path in the message, with a
 * zero-based index for lists, tells where.
 */
#include <gtest/gtest.h>

#include <string>

#include "final_fixture.h"
#include "game/final/final_battle_data.h"

namespace vexor::testing {
namespace {

TEST(FinalBattleDataTest, TheContentsDataReadsWithEveryRobotTheBossAndTheNormalEnemies) {
    std::string error;
    const auto content = ParseFinalBattleContent(ReadContent("data/final_battle_data.json"), &error);
    ASSERT_TRUE(content) << error;
    const auto has = [&](const std::string& cid) {
        for (const auto& d : content->playersData)
            if (d.ObjectName == cid) return true;
        return false;
    };
    EXPECT_TRUE(has("VXR_UNIT_A"));
    EXPECT_TRUE(has("BOS_APEX"));
    EXPECT_EQ(content->settings.shieldHealth, 700);
    EXPECT_EQ(content->settings.mode, FinalBattleState::BossState);
    EXPECT_EQ(content->settings.normalEnemies.size(), 3u);
}

TEST(FinalBattleDataTest, BadContentIsRefusedNamingItsField) {
    // A complete entry; the duplicate case uses it twice, and the second copy, at index 1, is the
    // one reported.
    const std::string entry = R"({"ObjectName": "VXR_A", "controller": "C", "picImage": "P"})";
    struct Case {
        std::string json;
        std::string field;
    };
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {"{}", "playersData"},
        {R"({"playersData": [{"ObjectName": "VXR_A", "controller": "C"}]})", "playersData[0].picImage"},
        {R"({"playersData": [)" + entry + "," + entry + "]}", "playersData[1].ObjectName"},
        {R"({"playersData": [], "settings": {"shieldHealth": 0}})", "settings.shieldHealth"},
        {R"({"playersData": [], "settings": {"shotDamage": 12.5}})", "settings.shotDamage"},
        {R"({"playersData": [], "settings": {"missileSpeed": "fast"}})", "settings.missileSpeed"},
        {R"({"playersData": [], "settings": {"mode": "Duel"}})", "settings.mode"},
        {R"({"playersData": [], "settings": {"normalEnemies": ["ENY_A", ""]}})", "settings.normalEnemies[1]"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseFinalBattleContent(c.json, &error)) << c.json;
        // The expected text may stand anywhere in the message, so the wording around it can
        // change.
        EXPECT_NE(error.find(c.field), std::string::npos) << c.json << " gave: " << error;
    }
}

}  // namespace
}  // namespace vexor::testing
