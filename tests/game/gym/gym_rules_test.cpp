/*
 * Checks the gym's scoring rules directly on player data, without a runtime or scene. The tables
 * cover the three steps of a result: a count becomes stars, stars become score and experience
 * within the day's plays, and experience becomes levels. Each case starts from fresh data because
 * the rules change the data they are given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/date_time.h"
#include "game/gym/gym_rules.h"
#include "game/progress/player_data.h"

namespace vexor::testing {
namespace {

// Indexed by level, with entries for levels 0 to 10.
const std::vector<int> kThresholds = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};

PlayerData Robot(bool unlocked, int gymEnergy, int lv = 0, int exp = 0) {
    PlayerData data;
    data.kivetsDatas.Add("VXR_A");
    data.VexorSetUnlocked("VXR_A", unlocked, engine::DateTime(2026, 12, 25, 9, 0));
    data.VexorSeGymEnergy("VXR_A", gymEnergy);
    data.VexorSetLV("VXR_A", lv);
    data.VexorSetEXP("VXR_A", exp);
    return data;
}

TEST(GymStars, CountsEveryThresholdReachedEvenWhenNotAscending) {
    struct Case {
        int count, one, two, three, stars;
    };
    // A threshold is reached when the count equals or passes it. 5 against 12/4/8 reaches only the
    // 4 and gets one star, 9 reaches 4 and 8 and gets two, and 0 against three zeros gets all
    // three.
    for (const Case& c : {Case{3, 4, 8, 12, 0}, Case{4, 4, 8, 12, 1}, Case{11, 4, 8, 12, 2}, Case{12, 4, 8, 12, 3},
                          Case{0, 0, 0, 0, 3}, Case{5, 12, 4, 8, 1}, Case{9, 12, 4, 8, 2}})
        EXPECT_EQ(GymStars(c.count, c.one, c.two, c.three), c.stars)
            << c.count << " against " << c.one << "/" << c.two << "/" << c.three;
}

TEST(RobotGymLimit, ThePlaysOfTheDayDecideScoreExperienceAndNote) {
    struct Case {
        const char* name;
        bool unlocked;
        int energyBefore;
        int stars;
        int score, exp, energyAfter;
        std::string_view message;
    };
    // Energy is the number of plays left. A counted play pays 500 points and 125 experience per
    // star, so 3 stars give 1500 and 375, and takes one energy even with no stars. The last row
    // has a locked robot with no plays left: the locked rule wins, so the score stays and the
    // locked note is given instead of the spent one.
    const Case cases[] = {
        {"counted play", true, 3, 3, 1500, 375, 2, ""},
        {"zero stars still use a play", true, 2, 0, 0, 0, 1, ""},
        {"the third play counts and warns", true, 1, 2, 1000, 250, 0, kGymLastPlayMessage},
        {"the fourth play counts nothing", true, 0, 3, 0, 0, 0, kGymSpentMessage},
        // A locked robot keeps its score, gains nothing and uses no play (its energy stays as it was).
        {"locked robot", false, 0, 3, 1500, 0, 0, kGymLockedMessage},
    };
    for (const Case& c : cases) {
        PlayerData data = Robot(c.unlocked, c.energyBefore);
        const GymOutcome outcome = ApplyRobotGymLimit(data, "VXR_A", c.stars, kThresholds);
        EXPECT_EQ(outcome.score, c.score) << c.name;
        EXPECT_EQ(outcome.exp, c.exp) << c.name;
        EXPECT_EQ(data.VexorGetGymEnergy("VXR_A"), c.energyAfter) << c.name;
        EXPECT_EQ(outcome.hasMessage, !c.message.empty()) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
    }
}

TEST(GymLevelStep, LevelsUpDroppingTheSurplusAndStopsAtTen) {
    struct Case {
        const char* name;
        int lv, exp, gained;
        int lvAfter, expAfter;
        float percent;
    };
    // 20 + 30 = 50 of 100 gives 50 percent. At level 2, 250 + 125 = 375 passes 300, so the level
    // becomes 3 and the 75 over are lost. At level 10 the 40 stay as they are and the percentage
    // reads 0.
    const Case cases[] = {
        {"partial", 0, 20, 30, 0, 50, 50.0f},
        {"exactly the threshold", 0, 0, 100, 1, 0, 0.0f},
        {"surplus dropped", 2, 250, 125, 3, 0, 0.0f},
        {"level 9 to 10", 9, 900, 125, 10, 0, 0.0f},
        {"level 10 adds nothing", 10, 40, 375, 10, 40, 0.0f},
    };
    for (const Case& c : cases) {
        PlayerData data = Robot(true, 3, c.lv, c.exp);
        GymOutcome outcome;
        GymLevelStep(data, "VXR_A", c.gained, kThresholds, outcome);
        EXPECT_EQ(outcome.level, c.lvAfter) << c.name;
        EXPECT_EQ(data.VexorGetLV("VXR_A"), c.lvAfter) << c.name;
        EXPECT_EQ(data.VexorGetExp("VXR_A"), c.expAfter) << c.name;
        EXPECT_FLOAT_EQ(outcome.expPercent, c.percent) << c.name;
    }
}

TEST(GymLevelStep, ARobotWithoutProgressOrWithoutAThresholdIsHandledSafely) {
    PlayerData data;
    GymOutcome outcome;
    GymLevelStep(data, "VXR_NOBODY", 125, kThresholds, outcome);
    EXPECT_EQ(outcome.level, 1);  // read as level 0 with no experience; nothing is stored
    EXPECT_FALSE(data.kivetsDatas.Contains("VXR_NOBODY"));
    PlayerData robot = Robot(true, 3, 1, 0);
    // Against kThresholds, 10 experience would fall short of level 1's 200; with an empty table
    // the missing threshold counts as reached and the robot rises to level 2.
    GymLevelStep(robot, "VXR_A", 10, {}, outcome);  // a table too short never divides by zero
    EXPECT_EQ(robot.VexorGetLV("VXR_A"), 2);
    EXPECT_EQ(outcome.expPercent, 0.0f);
}

}  // namespace
}  // namespace vexor::testing
