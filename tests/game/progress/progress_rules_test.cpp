/*
 * Checks the rules that change a player's progress: unlocking, the daily refills, spending energy
 * on a city entry, opening maps by stars and awarding experience. The tests hand the rules a fresh
 * player and an explicit time or threshold table, so results do not depend on the real clock or on
 * game data. Most follow the same path: set the fields a rule reads, call it, then check both its
 * answer and what it stored. Table cases build a new player each time, since the rules modify the
 * one they are given.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/progress/progress_rules.h"
#include "tests/game/progress/progress_test_support.h"

namespace vexor::test {
namespace {

// Early enough that adding 15 hours gives 23:00 on the same date, which the refill test depends
// on.
const engine::DateTime kMorning(2026, 12, 22, 8, 0);

TEST(ProgressRules, UnlockGivesFullEnergyAndGymPlays) {
    PlayerData player = FreshPlayer();
    // Unlocking also stamps the scan time, so the day of the unlock already counts as the day of a
    // refill.
    UnlockCharacter(player, "VXR_NOVA", kMorning);
    const auto* nova = player.kivetsDatas.Find("VXR_NOVA");
    EXPECT_TRUE(nova->unlocked);
    EXPECT_EQ(nova->energy, 3);
    EXPECT_EQ(nova->gymEnergy, 3);
    EXPECT_EQ(nova->last_scan, kMorning);
}

TEST(ProgressRules, RefillOncePerCalendarDay) {
    PlayerData player = FreshPlayer();
    UnlockCharacter(player, "VXR_NOVA", kMorning);
    // Energy is emptied so that a wrongly granted refill would show as 3 instead of 0.
    player.VexorSetEnergy("VXR_NOVA", 0);
    EXPECT_EQ(RefillCharacter(player, "VXR_NOVA", kMorning.AddHours(15)), RefillOutcome::AlreadyToday);
    EXPECT_EQ(player.VexorGetEnergy("VXR_NOVA"), 0);
    // One minute past midnight is only 16 hours after the unlock, yet it refills: the date is
    // compared, not a span of 24 hours.
    const engine::DateTime nextDay = engine::DateTime(2026, 12, 23, 0, 1);
    EXPECT_EQ(RefillCharacter(player, "VXR_NOVA", nextDay), RefillOutcome::Refilled);
    EXPECT_EQ(player.VexorGetEnergy("VXR_NOVA"), 3);
    EXPECT_EQ(player.VexorGetLastScan("VXR_NOVA"), nextDay);
    // The refill moved the stamp to December 23 at 00:01, so 05:01 on that date is refused again.
    EXPECT_EQ(RefillCharacter(player, "VXR_NOVA", nextDay.AddHours(5)), RefillOutcome::AlreadyToday);
}

// The whole text is compared, including markup and the spaces around line breaks, so any edit to a
// message has to be made here too.
TEST(ProgressRules, RefillMessagesAreTheGamesOwn) {
    EXPECT_EQ(RefillMessage("Nova", RefillOutcome::Refilled),
              "Kamu berhasil mengisi energy \n<color=#67DDFF><size=+10>Nova</size></color>");
    EXPECT_EQ(RefillMessage("Nova", RefillOutcome::AlreadyToday),
              "Hari ini kamu sudah mengisi energy \n<color=#67DDFF><size=+10>Nova</size></color> \n \nIsilah kembali "
              "esok hari!");
}

TEST(ProgressRules, CityEntrySpendsOnlyWhenBothHaveEnergy) {
    struct Case {
        int robotEnergy;
        int powerUpEnergy;
        bool withPowerUp;
        bool allowed;
    };
    // In the first case the robot could pay but the power-up has 0, so neither is charged. In the
    // second no power-up goes along, its 0 is ignored and the robot drops from 1 to 0.
    for (const Case c : {Case{1, 0, true, false}, Case{1, 0, false, true}, Case{1, 1, true, true},
                         Case{0, 3, true, false}, Case{0, 0, false, false}}) {
        PlayerData player = FreshPlayer();
        player.VexorSetEnergy("VXR_UNIT_A", c.robotEnergy);
        player.VexorSetEnergy("CHR_UNIT_A", c.powerUpEnergy);
        // An empty id stands for an entry without a power-up.
        const char* powerUp = c.withPowerUp ? "CHR_UNIT_A" : "";
        EXPECT_EQ(SpendCityEnergy(player, "VXR_UNIT_A", powerUp), c.allowed);
        // A refused entry must leave both values untouched. There is no partial payment to undo.
        EXPECT_EQ(player.VexorGetEnergy("VXR_UNIT_A"), c.robotEnergy - (c.allowed ? 1 : 0));
        EXPECT_EQ(player.VexorGetEnergy("CHR_UNIT_A"), c.powerUpEnergy - (c.allowed && c.withPowerUp ? 1 : 0));
    }
}

TEST(ProgressRules, DailyRefillDueness) {
    const engine::DateTime today(2026, 12, 22, 10, 0);
    struct Case {
        const char* stored;
        bool due;
    };
    // Blank or unreadable text counts as never refilled and is due. A stored date later than today
    // is not due, so setting the clock back gives no extra refill.
    for (const Case c : {Case{"", true}, Case{"   ", true}, Case{"2026-12-21", true}, Case{"2026-12-22", false},
                         Case{"2027-01-05", false}, Case{"not a date", true}})
        EXPECT_EQ(IsDailyRefillDue(c.stored, today), c.due) << '"' << c.stored << '"';
}

TEST(ProgressRules, DailyRefillFillsEverySlotAndCharacter) {
    PlayerData player = FreshPlayer();
    // Fresh map slots start at 3, so two are lowered first to make the refill visible. Characters
    // already start with 0 gym plays.
    player.MapSetGymEnergy(1, 0);
    player.MapSetMiniGameEnergy(3, 1);
    player.VexorSeGymEnergy("CHR_GILANG", 0);
    ApplyDailyGymRefill(player);
    for (int map = 0; map < PlayerData::kMapSlots; ++map) {
        EXPECT_EQ(player.MapGetGymEnergy(map), 3);
        EXPECT_EQ(player.MapGetMiniGameEnergy(map), 3);
    }
    for (const auto& [cid, data] : player.kivetsDatas)
        EXPECT_EQ(data.gymEnergy, 3) << cid;
}

TEST(ProgressRules, AMapSlotUnlocksFromTheStarsOfTheSlotBefore) {
    struct Stars {
        std::array<int, 3> boss;
        int miniGame;
    };
    // The least that qualifies: two of the three boss stars at 2 or more, and a mini-game star of
    // at least 2. The third boss star may be 0.
    constexpr Stars kMeets{{2, 2, 0}, 2};
    constexpr Stars kNone{{0, 0, 0}, 0};
    struct Case {
        const char* name;
        std::array<Stars, 3> slots;  ///< Stars of slots 0 to 2.
        std::array<bool, 4> unlocked;
    };
    // Slot 0 is open in each case. Slots 1 and 2 look only at the slot directly before them, so
    // slot 2 can open while slot 1 stays closed. Slot 3 asks for more: it stays closed when slot 1
    // has no stars, even though slot 2 qualifies.
    const Case cases[] = {
        {"nothing earned: only the first map", {kNone, kNone, kNone}, {true, false, false, false}},
        {"first map done opens the second", {kMeets, kNone, kNone}, {true, true, false, false}},
        {"three strong stars, high mini-game", {Stars{{3, 0, 3}, 3}, kNone, kNone}, {true, true, false, false}},
        {"one strong boss star is not enough", {Stars{{2, 1, 1}, 2}, kNone, kNone}, {true, false, false, false}},
        {"mini-game star 1 is not enough", {Stars{{2, 2, 2}, 1}, kNone, kNone}, {true, false, false, false}},
        {"stars on a map never open the map itself", {kNone, kMeets, kNone}, {true, false, true, false}},
        {"first two done open the third", {kMeets, kMeets, kNone}, {true, true, true, false}},
        {"all three done open the final", {kMeets, kMeets, kMeets}, {true, true, true, true}},
        {"the final needs every map", {kMeets, kNone, kMeets}, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData player = FreshPlayer();
        // Starts at 1 because slot 0 is open from the beginning and must stay so.
        for (std::size_t i = 1; i < player.mainMapData.size(); ++i) player.mainMapData[i].mapUnlocked = false;
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            auto& map = player.mainMapData[i];
            map.bosBattleStar01 = c.slots[i].boss[0];
            map.bosBattleStar02 = c.slots[i].boss[1];
            map.bosBattleStar03 = c.slots[i].boss[2];
            map.vexorMiniGameStar = c.slots[i].miniGame;
        }
        // Slot 0 is left out, since it was open before the call and never counts as newly opened.
        const bool anyNew = c.unlocked[1] || c.unlocked[2] || c.unlocked[3];
        // Asked before the maps are changed below, so the answers come from the stars while slots
        // 1 to 3 are still locked.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(MapSlotUnlocks(player, i), c.unlocked[i]) << "slot " << i;
        EXPECT_EQ(UnlockMapsByStars(player), anyNew);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(player.mainMapData[i].mapUnlocked, c.unlocked[i]) << i;
    }
    EXPECT_FALSE(MapSlotUnlocks(FreshPlayer(), -1));
    EXPECT_FALSE(MapSlotUnlocks(FreshPlayer(), 4));
}

// Thresholds for levels 0 to 10.
constexpr std::array<int, 11> kThresholds = {100, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

TEST(ProgressRules, ExperienceAwardTable) {
    struct Case {
        const char* name;
        int lv;
        int exp;
        float amount;
        LevelUpExperience variant;
        bool awarded;
        bool levelUp;
        int lvAfter;
        int expAfter;
    };
    // The threshold is looked up by the current level. At level 2 it is 200: 150 + 50 reaches it
    // and resets to 0, while 150 + 60.4 = 210.4 is kept as 210. Below it, 10 + 2.5 = 12.5 rounds
    // to the even 12. At level 1 an award of 5000 still gives a single level, and the excess is
    // dropped.
    const Case cases[] = {
        {"below threshold rounds half to even", 2, 10, 2.5f, LevelUpExperience::Reset, true, false, 2, 12},
        {"reaching threshold resets in city and gyms", 2, 150, 50, LevelUpExperience::Reset, true, true, 3, 0},
        {"races keep the rounded total", 2, 150, 60.4f, LevelUpExperience::KeepTotal, true, true, 3, 210},
        {"one level at most", 1, 0, 5000, LevelUpExperience::Reset, true, true, 2, 0},
        {"level nine just below reaches ten", 9, 899, 1, LevelUpExperience::Reset, true, true, 10, 0},
        {"top level gains nothing", 10, 40, 500, LevelUpExperience::KeepTotal, false, false, 10, 40},
    };
    for (const auto& c : cases) {
        PlayerData player = FreshPlayer();
        // Needed before the award, because a locked robot gains nothing.
        UnlockCharacter(player, "VXR_UNIT_A", kMorning);
        player.VexorSetLV("VXR_UNIT_A", c.lv);
        player.VexorSetEXP("VXR_UNIT_A", c.exp);
        const ExperienceAward award = AwardExperience(player, "VXR_UNIT_A", c.amount, kThresholds, c.variant);
        EXPECT_EQ(award.awarded, c.awarded) << c.name;
        EXPECT_EQ(award.levelUp, c.levelUp) << c.name;
        EXPECT_EQ(player.VexorGetLV("VXR_UNIT_A"), c.lvAfter) << c.name;
        EXPECT_EQ(player.VexorGetExp("VXR_UNIT_A"), c.expAfter) << c.name;
        // Progress restarts at 0 after a level-up under both variants, even when the stored
        // experience keeps its total.
        if (award.levelUp) {
            EXPECT_EQ(award.progress, 0.0f) << c.name;
        }
    }
}

TEST(ProgressRules, ExperienceProgressAndLockedRobots) {
    PlayerData player = FreshPlayer();
    // The robot is in the list but not unlocked, so the award is refused and its experience stays
    // 0.
    EXPECT_FALSE(AwardExperience(player, "VXR_UNIT_A", 50, kThresholds, LevelUpExperience::Reset).awarded);
    EXPECT_EQ(player.VexorGetExp("VXR_UNIT_A"), 0);
    UnlockCharacter(player, "VXR_UNIT_A", kMorning);
    const ExperienceAward award = AwardExperience(player, "VXR_UNIT_A", 50, kThresholds, LevelUpExperience::Reset);
    EXPECT_FLOAT_EQ(award.total, 50);
    // The total of 50 stands against a threshold of 100, which levels 0 and 1 share, so progress
    // is 50 at either level.
    EXPECT_FLOAT_EQ(award.progress, 50);
}

}  // namespace
}  // namespace vexor::test
