/*
 * Exercises the character order and the player record built on it, mostly through the get and set
 * calls that the rest of the progress code relies on. The order is checked first, because the
 * record's entries follow it by position. The record tests start from a fresh player and then make
 * one change at a time, reading back the stored fields or the neighbouring getters. Bad ids and
 * slots are expected to leave a value of zero and, for some operations, an error in the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "game/progress/character_list.h"
#include "game/progress/player_data.h"
#include "tests/game/progress/progress_test_support.h"

namespace vexor::test {
namespace {

// The counts fix the layout as well as the total: 29 + 10 + 16 = 55, with robots first, then
// bosses, then humans.
TEST(CharacterList, BuiltinOrderHasTheFixedShape) {
    const auto& list = CharacterList::Builtin();
    ASSERT_EQ(list.size(), 55u);
    EXPECT_EQ(list.robotCount(), 29u);
    EXPECT_EQ(list.bossCount(), 10u);
    EXPECT_EQ(list.humanCount(), 16u);
    EXPECT_EQ(list.starterCount(), 3u);
    EXPECT_TRUE(list.IsStarter("VXR_UNIT_A"));
    EXPECT_TRUE(list.IsStarter("VXR_UNIT_B"));
    EXPECT_FALSE(list.IsStarter("CHR_UNIT_A"));
    // rfind with start 0 tests for a prefix. Index 29 is the first entry after the 29 robots, and
    // 39 is 29 + 10, the first after the bosses.
    EXPECT_EQ(list.ids()[29].rfind("BOS_", 0), 0u);
    EXPECT_EQ(list.ids()[39].rfind("CHR_", 0), 0u);
    for (const char* id : {"BOS_MORDAK", "CHR_UNIT_A", "CHR_UNIT_B", "CHR_UNIT_C"})
        EXPECT_NE(std::find(list.ids().begin(), list.ids().end(), id), list.ids().end()) << id;
}

TEST(CharacterList, RejectsBrokenOrderFiles) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text breaks a single rule, so the expected message shows which check refused it. For
    // example, two starters with only one robot listed is refused over "starters".
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"starters":1,"robots":["VXR_A"],"bosses":["BOS_B"],"humans":[]})", "\"humans\" must be a non-empty"},
        {R"({"starters":1,"robots":["VXR_A"],"bosses":["VXR_B"],"humans":["CHR_C"]})", "must start with BOS_"},
        {R"({"starters":1,"robots":["VXR_A","VXR_A"],"bosses":["BOS_B"],"humans":["CHR_C"]})", "appears twice"},
        {R"({"starters":2,"robots":["VXR_A"],"bosses":["BOS_B"],"humans":["CHR_C"]})", "\"starters\""},
        {R"({"starters":1,"robots":[7],"bosses":["BOS_B"],"humans":["CHR_C"]})", "non-text id"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CharacterList::FromJson(c.json, &error)) << c.json;
        // Only a fragment of the message is compared, so the wording around it may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(PlayerData, KivetsEnumerateInInsertionOrder) {
    PlayerData player = FreshPlayer();
    const auto& ids = CharacterList::Builtin().ids();
    ASSERT_EQ(player.kivetsDatas.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(player.kivetsDatas[i].first, ids[i]);
    // The id is already present, so Add refuses it instead of replacing or repeating the entry.
    EXPECT_FALSE(player.kivetsDatas.Add("VXR_UNIT_A"));
}

TEST(PlayerData, LockingClearsEnergyAndLastScan) {
    PlayerData player = FreshPlayer();
    const engine::DateTime now(2026, 12, 22, 9, 30);
    // Unlocking fills energy to 3 and stamps the scan time in the same call. Locking takes both
    // back, so no old scan date outlives the lock.
    player.VexorSetUnlocked("VXR_BLAZE", true, now);
    EXPECT_EQ(player.VexorGetEnergy("VXR_BLAZE"), 3);
    EXPECT_EQ(player.VexorGetLastScan("VXR_BLAZE"), now);
    EXPECT_EQ(player.GetVexorUnlockedCount(), 1);
    player.VexorSetUnlocked("VXR_BLAZE", false, now);
    EXPECT_EQ(player.VexorGetEnergy("VXR_BLAZE"), 0);
    EXPECT_EQ(player.VexorGetLastScan("VXR_BLAZE"), engine::DateTime::Zero());
    EXPECT_EQ(player.GetVexorUnlockedCount(), 0);
}

TEST(PlayerData, BossStarSlotsIncludingOutsideTheTable) {
    PlayerData player = FreshPlayer();
    player.MapSetBossStar(1, 0, 1);
    player.MapSetBossStar(1, 1, 2);
    player.MapSetBossStar(1, -1, 3);  // A boss outside the slot table writes the third star.
    EXPECT_EQ(player.mainMapData[1].bosBattleStar01, 1);
    EXPECT_EQ(player.mainMapData[1].bosBattleStar02, 2);
    EXPECT_EQ(player.mainMapData[1].bosBattleStar03, 3);
}

TEST(PlayerData, GymUnlockRefillsAndMiniGameStarHasAReadingForm) {
    PlayerData player = FreshPlayer();
    player.MapSetGymEnergy(2, 0);
    // The refill from 0 to 3 comes with the call even when it passes false. The return value is
    // the unlocked state after the call, not before it.
    EXPECT_FALSE(player.MapSetGymUnlocked(2, false));
    EXPECT_EQ(player.MapGetGymEnergy(2), 3);
    EXPECT_TRUE(player.MapSetGymUnlocked(2, true));
    player.MapSetMiniGameStar(2, 2);
    // Without a star argument the call changes nothing and returns the stored star.
    EXPECT_EQ(player.MapSetMiniGameStar(2), 2);
}

TEST(PlayerData, UnknownIdsAndSlotsAreHarmless) {
    engine::Log log;
    PlayerData player = FreshPlayer();
    player.SetLog(&log);
    // Guarded operations: silent no-ops.
    player.VexorSetEnergy("VXR_NOBODY", 3);
    player.VexorAddEXP("VXR_NOBODY", 10);
    EXPECT_EQ(player.VexorGetLV("VXR_NOBODY"), 0);
    // This must be checked before the calls below, because the log keeps its lines and those calls
    // do write errors.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    // Operations the game never guards: logged, no effect.
    EXPECT_EQ(player.VexorGetEnergy("VXR_NOBODY"), 0);
    player.VexorSetLastScan("VXR_NOBODY", engine::DateTime(2026, 1, 1));
    // Valid slots are 0 to 3, so 4 is the first one past the end. The getter below tries the other
    // side with -1 and gets 0.
    player.MapSetGymEnergy(4, 1);
    EXPECT_EQ(player.MapGetGymEnergy(-1), 0);
    EXPECT_TRUE(log.Contains("VexorGetEnergy: character VXR_NOBODY is not in the list", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("map slot 4 is outside 0 to 3", engine::LogLevel::Error));
    EXPECT_FALSE(player.VexorGetUnlocked("VXR_NOBODY"));
    EXPECT_TRUE(log.Contains("CID VXR_NOBODY Not Found"));
    player.VexorGetUnlocked("VXR_UNIT_A");
    EXPECT_TRUE(log.Contains("CID VXR_UNIT_AFound"));
}

}  // namespace
}  // namespace vexor::test
