/*
 * Checks the race's arithmetic without running a scene: stars and score, the experience rule, kart
 * stats and the clock texts. Tables of cases sit on the edges where a result changes, and
 * SCOPED_TRACE names the failing case. Rival stats are drawn at random, so they are checked
 * against ranges, while the player's are compared with worked values. One test reads the shipped
 * game data, so editing that data can fail it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/core/random.h"
#include "game/core/game_data_so.h"
#include "game/progress/player_data.h"
#include "game/racing/kart_stats.h"
#include "game/racing/racing_rules.h"
#include "game/racing/time_display.h"
#include "game/racing/time_manager.h"

namespace vexor::testing {
namespace {

TEST(RacingRulesTest, StarsAndScoreFollowRankAndCalories) {
    struct Case {
        int rank;
        int calories;
        int stars;
        int score;
    };
    // The score is one point per 30 whole calories plus 1700 a star: 2429 / 30 gives 80, and three
    // stars add 5100. For rank 2 the second star needs more than 2300 calories, so 2300 and 2301
    // straddle the edge.
    for (const Case& c : {Case{1, 2429, 3, 80 + 3 * 1700}, Case{2, 2300, 1, 76 + 1700}, Case{2, 2301, 2, 76 + 3400},
                          Case{3, 0, 0, 0}, Case{0, 2400, 1, 80 + 1700}, Case{0, 29, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << "rank " << c.rank << ", " << c.calories << " cal");
        EXPECT_EQ(RacingStars(c.rank, c.calories), c.stars);
        EXPECT_EQ(RacingScore(c.calories, c.stars), c.score);
    }
    // 5180 is the first case's score, 80 + 5100; integer division drops the remainder, and 863 is
    // the gain used at level ten below.
    EXPECT_EQ(5180 / 6, 863);
    EXPECT_EQ(RankSuffix(0), "st");
    EXPECT_EQ(RankSuffix(1), "st");
    EXPECT_EQ(RankSuffix(2), "nd");
    EXPECT_EQ(RankSuffix(3), "rd");
}

TEST(RacingRulesTest, TheLevelRuleKeepsTheWholeTotalAndStopsAtTen) {
    const std::vector<int> table = {100, 300, 500, 800, 1100, 1500, 2000, 2600, 3300, 4000, 5000};
    struct Case {
        int lv;
        int exp;
        int gained;
        int level;
        int expAfter;
    };
    // Reaching the threshold exactly is enough: 100 + 200 meets table[1] = 300, and the total
    // stays 300 instead of restarting at zero. At level ten the gain is dropped, so 4500 stays
    // 4500.
    for (const Case& c : {Case{1, 100, 200, 2, 300}, Case{1, 0, 299, 1, 299}, Case{9, 3990, 10, 10, 4000},
                          Case{10, 4500, 863, 10, 4500}}) {
        SCOPED_TRACE(c.lv);
        PlayerData progress;
        progress.kivetsDatas.Add("VXR_BLAZE");
        progress.VexorSetLV("VXR_BLAZE", c.lv);
        progress.VexorSetEXP("VXR_BLAZE", c.exp);
        const RaceLevelOutcome out = ApplyRaceLevelRule(progress, "VXR_BLAZE", c.gained, table);
        EXPECT_EQ(out.levelBefore, c.lv);
        EXPECT_EQ(out.threshold, table[c.lv]);
        EXPECT_EQ(progress.VexorGetLV("VXR_BLAZE"), c.level);
        EXPECT_EQ(progress.VexorGetExp("VXR_BLAZE"), c.expAfter);
    }
}

TEST(KartStatsTest, RivalsStayInTheirSpeedRangeWithTheLevelCappedAtSeven) {
    engine::Random random(7);
    for (int level : {1, 7, 10}) {
        // Level 10 gets the same bonus as level 7, 7.7, so both expect 47.8 to 57.8; the 1e-4
        // slack absorbs float rounding.
        const float bonus = static_cast<float>(std::min(level, 7)) * 1.1f;
        for (int i = 0; i < 200; ++i) {
            const Stats s = RivalStats(level, &random);
            ASSERT_GE(s.TopSpeed, 40.1f + bonus - 1e-4f);
            ASSERT_LE(s.TopSpeed, 50.1f + bonus + 1e-4f);
            ASSERT_GE(s.AccelerationCurve, 0.4f);
            ASSERT_LE(s.AccelerationCurve, 0.8f);
            ASSERT_GE(s.Braking, 15);
            ASSERT_LE(s.Braking, 24);
            ASSERT_FLOAT_EQ(s.Steer, 2);
        }
    }
}

TEST(KartStatsTest, ThePlayersKartComesFromItsRowOrCannotDrive) {
    const Stats s = PlayerStats(3, KartRow{44.5f, 1.3f});
    EXPECT_FLOAT_EQ(s.TopSpeed, 3 * 1.1f + 44.5f - 4);
    EXPECT_FLOAT_EQ(s.Steer, 1.3f);
    EXPECT_FLOAT_EQ(s.Braking, 15);
    EXPECT_FLOAT_EQ(s.AccelerationCurve, 0.4f);
    const Stats none = PlayerStats(3, std::nullopt);
    // Without a row the level bonus is gone too: the speed is -4, not 3.3 - 4.
    EXPECT_FLOAT_EQ(none.TopSpeed, -4);
    EXPECT_FLOAT_EQ(none.Steer, -1);
    EXPECT_FLOAT_EQ(none.Acceleration, 0);
}

TEST(KartStatsTest, TheShippedGameDataHoldsEighteenKartRowsInRange) {
    std::string error;
    const auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), &error);
    ASSERT_TRUE(data) << error;
    std::map<std::string, CharacterData, std::less<>> chars;
    for (const CharacterData& c : data->characterDatas)
        chars[c.charCID] = c;
    const auto table = KartTable(chars);
    EXPECT_EQ(table.size(), 18u);
    for (const auto& [cid, row] : table) {
        SCOPED_TRACE(cid);
        EXPECT_GE(row.baseSpeed, 40);
        EXPECT_LE(row.baseSpeed, 45);
        EXPECT_GE(row.steer, 1.1f);
        EXPECT_LE(row.steer, 1.6f);
    }
}

TEST(RaceClockTest, TimesAreWrittenAsTheHudShowsThem) {
    struct Case {
        float seconds;
        const char* lap;
        const char* limit;
    };
    // Lap times cut off below a hundredth while the limit rounds up to a whole second, so 59.999
    // reads 0:59:99 in one and 1:00 in the other.
    for (const Case& c : {Case{65.0f, "1:05:00", "1:05"}, Case{64.2f, "1:04:20", "1:05"}, Case{0.5f, "0:00:50", "0:01"},
                          Case{59.999f, "0:59:99", "1:00"}, Case{0, "0:00:00", "0:00"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeDisplay::GetTimeString(c.seconds), c.lap);
        EXPECT_EQ(TimerHUDManager::Format(c.seconds), c.limit);
    }
}

}  // namespace
}  // namespace vexor::testing
