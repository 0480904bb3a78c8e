/*
 * Checks the rules of a city run, first as plain functions with numbers and then through a running
 * level. The level tests enter a scene with the fixture, post what the player, the enemies and the
 * buttons would send, and wait for the result panel or a scene change. Scores live in the level's
 * scoreList during play and in GameMaster's coreMapStatus between visits, while levels, experience
 * and stars go to the player data and its save. Results appear after a delay, so a check of
 * panel->calls has a Wait before it.
 */
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "game/city/pickup_item_type.h"
#include "game/core/boss_table.h"

namespace vexor::testing {
namespace {

TEST(CityRules, BossStarsByHealthLostAndBattleTime) {
    struct Case {
        float lost;
        int timer;
        int stars;
    };
    // 58.5 s of battle reads 59 on the timer, 59.5 s reads 60.
    for (const Case c : {Case{0.2f, 59, 3}, Case{0.2f, 60, 2}, Case{0.21f, 59, 2}, Case{0.49f, 60, 1},
                         Case{0.5f, 59, 1}, Case{0.5f, 60, 0}, Case{1.0f, 10, 1}, Case{1.0f, 90, 0}})
        EXPECT_EQ(BossBattleStars(c.lost, c.timer), c.stars) << c.lost << " lost in " << c.timer;
}

TEST(CityRules, RunScoreDamageAndGameIds) {
    // Calories give one point for each 30 begun and an enemy gives 13: 95 calories are 4 points
    // and four enemies 52, together 56.
    EXPECT_EQ(CityUserScore(95, 4), 56);
    EXPECT_EQ(CityUserScore(29, 0), 1);
    EXPECT_EQ(CityUserScore(30, 0), 1);
    EXPECT_EQ(CityUserScore(31, 0), 2);
    EXPECT_EQ(CityUserScore(0, 0), 0);
    EXPECT_EQ(BossScoreBase(1), 850);
    EXPECT_EQ(BossScoreBase(3), 2000);
    EXPECT_EQ(BossScoreBase(4), 0);
    EXPECT_EQ(CityAreaID("VexorCoreGame_Level1"), 1);
    EXPECT_EQ(CityAreaID("VexorCoreGame_Level2"), 5);
    EXPECT_EQ(CityAreaID("VexorCoreGame_Level3"), 9);
    // ceil((40 x 0.25 + 2) x (2 - 1) + 40) = 52; with "PWR_ATK_10" + 5 (52 x 10 / 100, truncated).
    EXPECT_EQ(CityPlayerDamage(40, 2, 2, ""), 52);
    EXPECT_EQ(CityPlayerDamage(40, 2, 2, "PWR_ATK_10"), 57);
    // A power-up of another kind leaves the damage alone, and so does an attack power-up whose
    // percentage is not a number. With multiplier 0 at level 1 the formula gives (40 x 0.25 + 0) x
    // 0 + 40 = 40.
    EXPECT_EQ(CityPlayerDamage(40, 2, 2, "PWR_DEF_10"), 52);
    EXPECT_EQ(CityPlayerDamage(40, 0, 1, "PWR_ATK_x"), 40);
}

using LevelTest = LevelFixture;

TEST_F(LevelTest, InitialisationLaysOutTheCityAndGivesTheEnemiesTheirStatistics) {
    master->selectedPowerUp = "CHR_HELPER";
    AddCharacter("CHR_HELPER", 0);
    master->characterDatas["CHR_HELPER"].charFUNC = "PWR_ATK_50";
    Enter();
    EXPECT_EQ(master->mainmenuBackTo, MenuPanelTypes{});
    ASSERT_EQ(enemies->hotspots.size(), 2u);
    EXPECT_EQ(enemies->hotspots[0], (engine::Vec3{20, 0, 0}));
    ASSERT_EQ(enemies->setups.size(), 1u);
    EXPECT_EQ(enemies->setups[0].cid, "ENY_DRONE");
    EXPECT_EQ(enemies->setups[0].lv, 1);
    EXPECT_EQ(enemies->setups[0].dmg, 60);  // 40, then + 50 %
    EXPECT_EQ(enemies->setups[0].multi, 1);
    EXPECT_TRUE(master->coreMapStatus.hasVisitCoreMap);
}

TEST_F(LevelTest, PickupsScoreCaloriesAndPassOnTheirEffects) {
    Enter();
    for (PickupItemType t : {PickupItemType::SUSU_UHT_115, PickupItemType::SUSU_UHT_190, PickupItemType::SUSU_BOTOL,
                             PickupItemType::SAPI, PickupItemType::REPAIR_KIT, PickupItemType::POWERUP_ATK})
        Post(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, DvPayload(t));
    Post(DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, DvPayload(std::int32_t{0}));  // not a pickup type
    EXPECT_EQ(level->scoreList[0], 80 + 140 + 120 + 1);
    ASSERT_NE(Last(DvMessageCenter::GAMEMANAGER_ITEM_HEAL), nullptr);
    EXPECT_EQ(Last(DvMessageCenter::GAMEMANAGER_ITEM_HEAL)->ValueOr<std::int32_t>(0), 100);
    EXPECT_EQ(Count(DvMessageCenter::GAMEMANAGER_ITEM_ATK), 1);
}

/// A boss battle at the first altar, won after `seconds` with `lost` of the health gone.
class BossBattleTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        bossCID = BossTable::Builtin().Entry(0, 0)->cid;  // the first map's first altar boss
        AddCharacter(bossCID, 30);
        AddTemplate(bossCID);
    }
    void Fight(double seconds, float lost, int bosses = 1) {
        // Call Enter first, as the altar comes from the map status of the level in play. It is
        // copied, so naming the boss in the record leaves the stored altar as it was.
        const BuildingData altar = master->coreMapStatus.buidingDatas[0];
        auto record = std::make_shared<BuildingData>(altar);
        record->bossCID = bossCID;
        record->bossName = "Grax";
        record->bossAreaID = 0;
        Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START, DvPayload::Record(record));
        Wait(seconds);
        // The fixture has no player to report the health lost at a boss's fall, so the report is
        // posted here. A boss with two forms needs one for each form before the battle ends.
        for (int i = 0; i < bosses; ++i) Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DELTA_HP, DvPayload(lost));
        Wait(2.1);  // real time, to the result
    }
    std::string bossCID;
};

TEST_F(BossBattleTest, AQuickCleanWinGivesThreeStarsSavesTheStarAndResumesOnFive) {
    Enter();
    Fight(58.5, 0.2f);
    EXPECT_EQ(enemies->bosses, std::vector<std::string>{bossCID});
    EXPECT_EQ(Count(DvMessageCenter::HACKNSLASH_ENEMY_DESPAWN_ALL), 1);
    EXPECT_EQ(level->bossTimer, 59);
    EXPECT_EQ(rt.time().timeScale, 0);
    ASSERT_FALSE(panel->calls.empty());
    // 3 x 850 = 2550, experience 637: level 1's threshold 200 is passed, the surplus dropped.
    EXPECT_EQ(panel->calls.back().args, (std::vector<int>{3, 2550, 2, 637, 0}));
    EXPECT_EQ(master->coreMapStatus.bossScore[0], 2550);
    EXPECT_EQ(Saved().VexorGetLV(kRobot), 2);
    EXPECT_EQ(Saved().VexorGetExp(kRobot), 0);
    EXPECT_EQ(LastWindowText(), "Kerja bagus! \n\n Score boss battle mu akan terakumulasi pada akhir permainan ");
    EXPECT_FALSE(level->resumeButton->activeSelf());
    // The clock stands at timeScale 0 here, so the button's delay has to run in real time; in game
    // time it would never end.
    Wait(3.1);
    EXPECT_TRUE(level->resumeButton->activeSelf());
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{5}));
    EXPECT_EQ(rt.time().timeScale, 1);
    EXPECT_FALSE(level->resumeButton->activeSelf());
    EXPECT_EQ(Count(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_END), 1);
    EXPECT_EQ(panel->calls.back().what, "close");
    EXPECT_FALSE(level->activeBuilding);
}

TEST_F(BossBattleTest, ASlowWinLosesTheTimeStarAndASecondWinReplacesTheAreaScore) {
    master->playerData->VexorSetLV(kRobot, 10);  // the top level gains nothing
    Enter();
    Fight(59.5, 0.2f);
    EXPECT_EQ(level->bossTimer, 60);
    // 1700 is 2 x 850 and 425 a quarter of it. Experience is still shown at level 10, but level
    // and slider do not move.
    EXPECT_EQ(panel->calls.back().args, (std::vector<int>{2, 1700, 10, 425, 0}));
    Wait(3.1);
    // The result has stopped the clock, so it must be closed before the next battle can run. That
    // one, with 70 seconds and half the health lost, earns no star, and its 0 x 850 replaces the
    // 1700.
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{5}));
    Fight(70, 0.5f);
    EXPECT_EQ(panel->calls.back().args[0], 0);
    EXPECT_EQ(master->coreMapStatus.bossScore[0], 0) << "the later win replaces the area's score";
    EXPECT_EQ(master->playerData->MapGetBossStar(0, 0), 2) << "the boss slot keeps its best";
}

TEST_F(BossBattleTest, TheTwoFormBossEndsWithItsLastFormAndALateReportIsIgnored) {
    // This id is not spawned as it is: the level turns it into two forms, and two reports are
    // needed to win. They are posted one by one instead of through Fight, to look at the state
    // between them.
    bossCID = "BOS_MORDAK";
    Enter();
    const BuildingData altar = master->coreMapStatus.buidingDatas[0];
    auto record = std::make_shared<BuildingData>(altar);
    record->bossCID = bossCID;
    Post(DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START, DvPayload::Record(record));
    Wait(1);
    EXPECT_EQ(enemies->bosses, (std::vector<std::string>{"BOS_MORDAK_A", "BOS_MORDAK_B"}));
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DELTA_HP, DvPayload(0.1f));
    Wait(2.1);
    EXPECT_TRUE(panel->calls.empty()) << "the first form's fall does not end the battle";
    EXPECT_TRUE(level->inBossBattle);
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DELTA_HP, DvPayload(0.1f));
    Wait(2.1);
    ASSERT_EQ(panel->calls.size(), 1u);
    EXPECT_EQ(panel->calls[0].args[0], 3);
    Wait(3.1);
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{5}));
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DELTA_HP, DvPayload(0.1f));
    Wait(2.1);
    EXPECT_EQ(panel->calls.size(), 2u) << "only the close; no second result";
}

TEST_F(BossBattleTest, ALockedRobotEarnsNoExperienceAndTheNoteFollowsTheServerDialog) {
    master->playerData->VexorSetUnlocked(kRobot, false, engine::DateTime(2026, 12, 25, 9, 0));
    master->playerData->VexorSetEXP(kRobot, 50);
    Enter();
    Fight(10, 0.0f);
    // The slider shows the experience from before the battle, 50 of 200 = 25 %; stars and score
    // are given as for an unlocked robot.
    EXPECT_EQ(panel->calls.back().args, (std::vector<int>{3, 2550, 1, 0, 25}));
    EXPECT_EQ(master->playerData->VexorGetExp(kRobot), 50);
    // The note waits for the answer to the earlier dialog, so it is read after this post and not
    // right after the fight.
    Post(DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE, DvPayload(DvIntPair{50, 0}));
    EXPECT_EQ(LastWindowText(), "Kamu harus men-unlock vexor ini terlebih dahulu untuk mendapatkan EXP");
}

TEST_F(LevelTest, DeathEndsTheRunWithTheFinalResultAndExperience) {
    Enter();
    master->coreMapStatus.bossScore = {850, 0, 1700};
    level->AddCalorie(95);
    for (int i = 0; i < 4; ++i) Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED, DvPayload(std::int32_t{i}));
    master->playerData->VexorSetEXP(kRobot, 0);
    // With the usual 200 the 651 would pass the threshold, raise the level and lose the surplus.
    // 1000 keeps the robot at level 1 and gives the slider 651 x 100 / 1000 = 65.
    master->expTreshold[1] = 1000;
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DEAD);
    Wait(3.1);
    ASSERT_FALSE(panel->calls.empty());
    // userScore 56; boss 2550; experience (2550 + 56) / 4 = 651 of 1000.
    EXPECT_EQ(panel->calls.back().args, (std::vector<int>{0, 2550, 2606, 95, 4, 1, 651, 65}));
    EXPECT_EQ(Saved().VexorGetExp(kRobot), 651);
    EXPECT_FALSE(level->mainMenuButton->activeSelf());
    Wait(2.1);
    EXPECT_TRUE(level->mainMenuButton->activeSelf());
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{3}));
    Wait(1.1);
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(LevelTest, LeavingThroughABuildingKeepsTheScoresForTheReturnVisit) {
    Enter();
    level->AddCalorie(200);
    // An enemy id of -1 still counts as a kill.
    Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED, DvPayload(std::int32_t{-1}));
    Post(DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL, DvPayload(std::string("BrivantaGym_VexorDance")));
    Wait(1.1);
    EXPECT_EQ(master->nextSceneName, "BrivantaGym_VexorDance");
    EXPECT_EQ(master->coreMapStatus.calories, 200);
    EXPECT_EQ(master->coreMapStatus.enemyScore, 1);
    // Enter builds a new controller and moves level to it, so the scores below come from
    // coreMapStatus, which master keeps between scenes. The player is set up at the stored
    // position and not at the layout's PlayerSpawn.
    Enter();
    EXPECT_EQ(level->scoreList[0], 200);
    EXPECT_EQ(level->scoreList[1], 1);
    EXPECT_EQ(Last(DvMessageCenter::HACKNSLASH_PLAYER_SETUP)->ValueOr(engine::Vec3{}),
              master->coreMapStatus.playerLastPosition);
}

TEST_F(LevelTest, PauseStopsTheClockAndItsIdsResumeOrLeave) {
    Enter();
    Post(DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    EXPECT_EQ(rt.time().timeScale, 0);
    // 7 is no answer to the pause, so the clock stays stopped; 0 resumes and 4 leaves, and both
    // start the clock again.
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{7}));
    EXPECT_EQ(rt.time().timeScale, 0);
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{0}));
    EXPECT_EQ(rt.time().timeScale, 1);
    master->prevSceneName = "MainMenu_Scene";
    Post(DvMessageCenter::UIBUTTON_PAUSE_BUTTON);
    Post(DvMessageCenter::UIBUTTON_GAMEPARAM_SELECT, DvPayload(std::int32_t{4}));
    EXPECT_EQ(rt.time().timeScale, 1);
    Wait(1.1);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(LevelTest, TheColosseumStartsAtZeroStoresNothingAndRatesTheRun) {
    // A city visit would take these values over; they are set to show that the colosseum does not.
    master->coreMapStatus.hasVisitCoreMap = true;
    master->coreMapStatus.calories = 500;
    master->coreMapStatus.enemyScore = 9;
    Enter("VexorMiniGame_Colloseum");
    EXPECT_EQ(level->scoreList[0], 0);
    EXPECT_EQ(level->scoreList[1], 0);
    // This is the PlayerSpawn of DefaultLayout, used in spite of hasVisitCoreMap.
    EXPECT_EQ(Last(DvMessageCenter::HACKNSLASH_PLAYER_SETUP)->ValueOr(engine::Vec3{}), (engine::Vec3{1, 0, 2}));
    EXPECT_EQ(level->ColoseumStars(129), 0);
    EXPECT_EQ(level->ColoseumStars(130), 1);
    EXPECT_EQ(level->ColoseumStars(390), 3);
    // Cleared so that the kills are the whole score: 21 x 13 = 273, past 2 x 130 and short of 390,
    // which makes 2 stars.
    master->coreMapStatus.bossScore = {};
    for (int i = 0; i < 21; ++i) Post(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED, DvPayload(std::int32_t{i}));
    Post(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DEAD);
    Wait(3.1);
    ASSERT_FALSE(panel->calls.empty());
    EXPECT_EQ(panel->calls.back().args[0], 2);  // 273 points
    EXPECT_EQ(Saved().mainMapData[1].vexorMiniGameStar, 2);
    EXPECT_EQ(master->coreMapStatus.calories, 500) << "the colosseum keeps the city's run scores as they were";
}

}  // namespace
}  // namespace vexor::testing
