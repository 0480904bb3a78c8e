/*
 * Takes a game master through scene loads with a temporary data folder and checks what it saves,
 * announces and remembers. `Start` loads the start scene, which builds the game master and lets it
 * read its save; the object then stays alive through later scene changes, and `Go` moves on by way
 * of the loading scene. Announcements land in `notes`, labelled by whether `GameMaster::instance`
 * sent them. Tests that need character data call `GiveGameData` after `Start` and before the menu.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/platform/file_io.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/game_master.h"
#include "game/progress/character_list.h"
#include "game/progress/save_data_manager.h"

namespace vexor::testing {
namespace {

/// Start-up, loading and menu scenes around a game master, with a temporary data folder.
class GameMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-gm-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        // Registered after the shared center is reset and before a scene is loaded, so the
        // announcement made during start-up is caught too.
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&GameMasterTest::OnNote>(this),
                                                     DvMessageCenter::DATA_INIT_READY);
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&GameMasterTest::OnNote>(this),
                                                     DvMessageCenter::DATA_GAMEDATA_READY);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        rt.AddService<engine::Calendar>(rt.clock()).SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        rt.AddService<engine::Device>();
        // The builder runs again when the scene is loaded again, which is how a test gets a second
        // game master.
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            auto* master = object->AddComponent<GameMaster>();
            master->saveManager = saves;
        });
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("MainMenu_Scene", 3, nullptr);
        rt.RegisterScene("VexorCoreGame_Level2", 8, nullptr);
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }
    void OnNote(DvSender sender, const DvPayload&) {
        // The names are told apart by the order of registration: both go through here.
        notes.push_back(GameMaster::instance && sender == GameMaster::instance ? "master" : "other");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(1.0 / 60);
    }
    void Start() {
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        ASSERT_NE(GameMaster::instance, nullptr);
        ASSERT_TRUE(GameMaster::instance->playerData);
    }
    void GiveGameData() {
        std::string error;
        auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), CharacterList::Builtin().ids(), &error);
        ASSERT_TRUE(data) << error;
        // `GameData` is the key under which the game master finds its data on reaching the menu.
        GameMaster::instance->loadedObjects["GameData"] =
            engine::Asset::Of<GameDataSO>("data", std::make_shared<const GameDataSO>(std::move(*data)));
    }
    // The loading scene gets one frame of its own, then the target gets three, enough for the game
    // data to be read and announced.
    void Go(const char* scene) {
        rt.LoadScene("Loading_Scene");
        Frames(1);
        rt.LoadScene(scene);
        Frames(3);
    }

    std::filesystem::path folder;
    std::vector<std::string> notes;
    engine::Runtime rt;
};

TEST_F(GameMasterTest, StartLoadsTheSaveAndAnnouncesIt) {
    Start();
    EXPECT_EQ(notes, std::vector<std::string>{"master"});
    EXPECT_FALSE(GameMaster::instance->processDataDone);
    EXPECT_EQ(GameMaster::instance->playerData->VexorGetEnergy("VXR_UNIT_A"), 1);
    // The folder started out empty, so this file was written during start-up itself.
    EXPECT_TRUE(std::filesystem::exists(folder / "private" / "gdt.dv"));
    EXPECT_EQ(GameMaster::instance->currSceneName, "StartUp_Scene");
}

TEST_F(GameMasterTest, ASecondCopyLeavesTheFirstInChargeAndStillAnnounces) {
    Start();
    GameMaster* first = GameMaster::instance;
    first->playerData->playerName = "Kept";
    rt.LoadScene("StartUp_Scene");  // Brings another game master with it.
    Frames(4);
    EXPECT_EQ(GameMaster::instance, first);
    // This name was set only in memory. Had the second copy taken over, or the save been read
    // again into the first, it would be gone.
    EXPECT_EQ(first->playerData->playerName, "Kept");
    // The second copy posts too, and since `instance` still names the first, it is recorded as
    // `other`.
    EXPECT_EQ(notes, (std::vector<std::string>{"master", "other"}));
    EXPECT_TRUE(rt.log().Contains("destroy"));
    EXPECT_EQ(rt.FindObjectsOfType<GameMaster>().size(), 1u);
}

TEST_F(GameMasterTest, AGameMasterDestroyedMidLoadIsNeverWrittenTo) {
    rt.LoadScene("StartUp_Scene");
    rt.Step(1.0 / 60);  // Built and woken: the load waits for the next frame.
    ASSERT_NE(GameMaster::instance, nullptr);
    ASSERT_FALSE(GameMaster::instance->playerData);
    // Removed while its load routine is waiting; destruction has to end the routine and clear
    // `instance` as well.
    rt.DestroyImmediate(&GameMaster::instance->gameObject());
    Frames(5);  // Under AddressSanitizer a resumed load would write the freed game master here.
    EXPECT_EQ(GameMaster::instance, nullptr);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(rt.routines().RunningCount(), 0u);
}

TEST_F(GameMasterTest, SceneHistoryAndGameDataOnceThenAtOnce) {
    Start();
    GameMaster* gm = GameMaster::instance;
    GiveGameData();
    gm->nextSceneName = "MainMenu_Scene";
    Go("MainMenu_Scene");
    // The loading scene passed in between is not counted as the previous scene.
    EXPECT_EQ(gm->prevSceneName, "StartUp_Scene");
    EXPECT_EQ(gm->currSceneName, "MainMenu_Scene");
    EXPECT_EQ(gm->nextSceneName, "");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(gm->characterDatasLoaded);
    EXPECT_NE(gm->GetCharData("VXR_UNIT_A"), nullptr);
    EXPECT_EQ(gm->expTreshold.size(), GameDataSO::kLevelEntries);
    EXPECT_TRUE(rt.log().Contains("Loading Game data"));

    Go("VexorCoreGame_Level2");
    notes.clear();
    // On this second visit the data is already in memory, so one step is enough where the first
    // visit was given several frames.
    rt.LoadScene("MainMenu_Scene");
    rt.Step(1.0 / 60);  // Posted inside the load, before any frame of the menu.
    EXPECT_EQ(notes, std::vector<std::string>{"master"});
}

TEST_F(GameMasterTest, MissingGameDataIsAContentErrorAndNothingIsAnnounced) {
    Start();
    notes.clear();
    Go("MainMenu_Scene");
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(rt.log().Contains("GameData is not loaded", engine::LogLevel::Error));
    // An unknown character yields null plus an error in the log, so callers have to check the
    // pointer.
    EXPECT_EQ(GameMaster::instance->GetCharData("VXR_UNIT_A"), nullptr);
    EXPECT_TRUE(rt.log().Contains("no character data for \"VXR_UNIT_A\"", engine::LogLevel::Error));
}

TEST_F(GameMasterTest, SlotsOutsideTheirTablesAreMinusOne) {
    Start();
    GameMaster* gm = GameMaster::instance;
    EXPECT_EQ(gm->GetCoreMapDataIndex(), -1);
    // Slots count from zero: Level3 is 2, and the race mini game has 3.
    EXPECT_EQ(GameMaster::GetCoreMapDataIndex("VexorCoreGame_Level3"), 2);
    EXPECT_EQ(GameMaster::GetCoreMapDataIndex("VexorMiniGame_AcrobaticRace"), 3);
    EXPECT_EQ(gm->GetBosAreaID("ENY_NOBODY"), -1);
    EXPECT_EQ(gm->GetBosAreaID("BOS_MORDAK"), 1);
    // Level id plus one plus slot: 5 + 1 + 2 = 8.
    EXPECT_EQ(GameMaster::getGameIDForBoss(5, 2), 8);
    Go("VexorCoreGame_Level2");
    EXPECT_EQ(gm->GetCoreMapDataIndex(), 1);
    // The current scene, Level2, selects map 1 and the boss selects the star: area 1 is the second
    // star, while the -1 of an unknown boss ends up at the third.
    gm->SaveBossStar("BOS_MORDAK", 3);
    EXPECT_EQ(gm->playerData->mainMapData[1].bosBattleStar02, 3);
    gm->SaveBossStar("ENY_NOBODY", 2);  // Outside the table: the third star.
    EXPECT_EQ(gm->playerData->mainMapData[1].bosBattleStar03, 2);
}

TEST_F(GameMasterTest, StarsKeepTheBestResult) {
    Start();
    GameMaster* gm = GameMaster::instance;
    Go("VexorCoreGame_Level2");
    gm->SaveBossStar("BOS_MORDAK", 3);
    gm->SaveBossStar("BOS_MORDAK", 1);  // A weaker win later does not lower the slot.
    EXPECT_EQ(gm->playerData->mainMapData[1].bosBattleStar02, 3);
    // The map index is an argument here, not taken from the current scene. As the results 2, 1, 3
    // come in, the slot goes 2, 2, 3.
    gm->SaveMiniGameStarForMap(2, 2);
    gm->SaveMiniGameStarForMap(2, 1);
    gm->SaveMiniGameStarForMap(2, 3);
    EXPECT_EQ(gm->playerData->mainMapData[2].vexorMiniGameStar, 3);
    gm->SaveMiniGameStarForMap(7, 3);  // Outside the record: refused with a log line, nothing else changes.
    EXPECT_EQ(gm->playerData->mainMapData[0].vexorMiniGameStar, 0);
}

TEST_F(GameMasterTest, MakerModeChangesMemoryButWritesNothing) {
    Start();
    GameMaster* gm = GameMaster::instance;
    const auto before = engine::ReadFile(folder / "private" / "gdt.dv", 1 << 20);
    gm->dravimoorMode = true;
    // The gym star changes in `playerData` even in maker mode. The second save, with the mode off,
    // writes that same change, which is why the file differs only then.
    gm->playerData->MapSetGymStar(0, 3);
    gm->SavePlayerData();
    EXPECT_EQ(engine::ReadFile(folder / "private" / "gdt.dv", 1 << 20), before);
    gm->dravimoorMode = false;
    gm->SavePlayerData();
    EXPECT_NE(engine::ReadFile(folder / "private" / "gdt.dv", 1 << 20), before);
}

TEST_F(GameMasterTest, LinksOpenThroughTheDevice) {
    Start();
    GameMaster::instance->OpenLinkUrl("https://example.com/promo");
    // The device service lists the addresses it was asked to open, so the link can be compared
    // exactly.
    ASSERT_EQ(rt.Service<engine::Device>().OpenedURLs(), std::vector<std::string>{"https://example.com/promo"});
}

}  // namespace
}  // namespace vexor::testing
