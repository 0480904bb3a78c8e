#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/ui_query.h"
#include "game/core/game_data_so.h"
#include "game/loading/content_location.h"
#include "game/loading/game_asset_decoders.h"
#include "game/loading/loading_label_table.h"
#include "game/loading/loading_scene_behaviour.h"
#include "tests/game/loading/loading_fixture.h"

namespace vexor::testing {
namespace {

using Strings = std::vector<std::string>;

class LoadingScene : public LoadingSceneFixture {};

TEST_F(LoadingScene, ATargetWithoutLabelsGoesStraightThrough) {
    Open();
    ASSERT_TRUE(Go("StartUp_Scene"));
    EXPECT_EQ(statuses, (Strings{"Preparing", "Loading selesai"}));
    EXPECT_EQ(scenes, (Strings{"Loading_Scene", "StartUp_Scene"}));
    EXPECT_TRUE(master->loadedObjects.empty());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(rt.log().Contains("DEBUG: start loading data"));
}

TEST_F(LoadingScene, MenuDownloadsItsGroupsLoadsThemAndSetsItsFlag) {
    Open();
    ASSERT_TRUE(Go("MainMenu_Scene"));
    EXPECT_EQ(statuses.front(), "Loading");  // a few kilobytes: not a large download
    EXPECT_TRUE(HasStatus("Starting Up Game"));
    EXPECT_TRUE(HasStatus("Preparing MenuThing"));
    EXPECT_EQ(statuses.back(), "Loading selesai");
    EXPECT_TRUE(master->checkedUpdate[0]);
    // Loaded in the order Vexor3D_Pose, MainMenu_Scene: the pose group's "Shared" came first and stays.
    EXPECT_EQ(Registry("Shared"), "pose");
    EXPECT_EQ(Registry("MenuThing"), "menu");
    EXPECT_EQ(Registry("VXR_TEST_POSE"), "pose");
    EXPECT_TRUE(rt.log().Contains("will load Vexor3D_Pose"));
    ASSERT_FALSE(percentages.empty());
    EXPECT_FLOAT_EQ(percentages.back().value, 1.0f);
}

TEST_F(LoadingScene, EverythingCachedSkipsTheDownloadAndLeavesTheFlagClear) {
    Open();
    for (const char* label : {"MainMenu_Scene", "Vexor3D_Pose"}) {
        auto op = catalogue->DownloadDependencies(label);
        for (int i = 0; i < 50 && !op->IsDone(); ++i)
            Frames(1);
        ASSERT_TRUE(op->Succeeded()) << op->error();
    }
    ASSERT_TRUE(Go("MainMenu_Scene"));
    EXPECT_FALSE(HasStatus("Loading"));
    EXPECT_FALSE(HasStatus("Starting Up Game"));
    EXPECT_EQ(statuses.front(), "Preparing");
    EXPECT_FALSE(master->checkedUpdate[0]);
    EXPECT_EQ(Registry("MenuThing"), "menu");
}

TEST_F(LoadingScene, FlagsSkipTheSizeCheckOnLaterVisits) {
    Open();
    ASSERT_TRUE(Go("VexorCoreGame_Level1"));
    EXPECT_TRUE(HasStatus("Loading"));
    EXPECT_TRUE(master->checkedUpdate[3]);
    EXPECT_EQ(Registry("Level1Map"), "level1");
    EXPECT_EQ(Registry("VXR_TEST"), "model");
    EXPECT_EQ(Registry("IMG_LARGE"), "large");
    // The level's check also covered the race entered from it.
    EXPECT_TRUE(std::filesystem::exists(CacheFile("VexorMiniGame_CityRace", "Track")));

    // Files gone from the cache would show up in a size check as a download; a second visit loads without one.
    std::filesystem::remove(CacheFile("VexorCoreGame_Level1", "Level1Map"));
    ASSERT_TRUE(Go("VexorCoreGame_Level1"));
    EXPECT_FALSE(HasStatus("Loading"));
    EXPECT_EQ(statuses.front(), "Preparing");
    EXPECT_EQ(Registry("Level1Map"), "level1");

    // The Kivet scan shares the main menu's flag: set once the menu was entered, it skips the scan's check too.
    Enter("MainMenu_Scene");
    ASSERT_TRUE(Go("ScanKivets_Scene"));
    EXPECT_TRUE(HasStatus("Loading"));       // flag 0 still clear: the scan's own group is checked and downloaded
    EXPECT_FALSE(master->checkedUpdate[0]);  // and no download for the scan ever sets it
    std::filesystem::remove(CacheFile("ScanKivets_Scene", "ScanThing"));
    master->checkedUpdate[0] = true;  // what the main menu does each time it is entered
    ASSERT_TRUE(Go("ScanKivets_Scene"));
    EXPECT_FALSE(HasStatus("Loading"));
    EXPECT_EQ(Registry("ScanThing"), "scan");
    // Only the registry of the last visit is kept.
    EXPECT_EQ(Registry("Level1Map"), "missing");
}

TEST_F(LoadingScene, TheRegistryHoldsTheSelectionsOfAGym) {
    Open();
    ASSERT_TRUE(Go("BrivantaGym_VexorChainReaction"));
    EXPECT_EQ(master->loadedObjects.size(), 3u);
    EXPECT_EQ(Registry("IMG_SMALL"), "small");
    EXPECT_EQ(Registry("IMG_LARGE"), "large");
    EXPECT_EQ(Registry("ChainPuzzles"), "puzzles");
}

TEST_F(LoadingScene, ProgressNeverGoesBackwardsWithinThePhase) {
    content.AddData("VexorCoreGame_Level1", "Level1Big", "level1", 40000);
    content.AddData("VexorMiniGame_CityRace", "TrackBig", "race", 30000);
    Open(2048);
    ASSERT_TRUE(Go("VexorCoreGame_Level1"));
    std::vector<float> download;
    for (const auto& p : percentages)
        if (p.phase == "Loading") download.push_back(p.value);
    ASSERT_GT(download.size(), 20u);  // 80 kB at 2 kB a frame
    EXPECT_TRUE(std::is_sorted(download.begin(), download.end()));
    EXPECT_GE(download.front(), 0.0f);
    EXPECT_LE(download.back(), 1.0f);
    EXPECT_GT(download.back(), 0.9f);
    // The load phase shows 0 for each asset, then 1 when done.
    ASSERT_FLOAT_EQ(percentages.back().value, 1.0f);
    for (std::size_t i = 0; i + 1 < percentages.size(); ++i)
        if (percentages[i].phase.starts_with("Preparing")) {
            EXPECT_EQ(percentages[i].value, 0.0f) << i;
        }
}

TEST_F(LoadingScene, EightMillionBytesIsALargeDownload) {
    content.AddSound("MainMenu_Scene", "Theme", 8'000'000);
    Open();
    ASSERT_TRUE(Go("MainMenu_Scene"));
    EXPECT_EQ(statuses.front(), "Downloading");
    // Sizes count in eighths of a byte count, rounded down: the threshold is 8,000,000 bytes.
    EXPECT_EQ(LoadingSceneBehaviour::SizeUnits(7'999'999), 999'999.0f);
    EXPECT_LT(LoadingSceneBehaviour::SizeUnits(7'999'999), LoadingSceneBehaviour::kLargeDownloadUnits);
    EXPECT_EQ(LoadingSceneBehaviour::SizeUnits(8'000'000), LoadingSceneBehaviour::kLargeDownloadUnits);
    EXPECT_EQ(LoadingSceneBehaviour::SizeUnits(15), 1.0f);
}

TEST_F(LoadingScene, ASlowDownloadGetsANoticeAndGoesOn) {
    content.AddData("MainMenu_Scene", "Huge", "menu", 64 * 1024);
    Open(16);  // 16 bytes a frame: over a minute of frames
    Clear();
    master->nextSceneName = "MainMenu_Scene";
    rt.LoadScene("Loading_Scene");
    const auto notice = [&] { return !dialogs.empty() && dialogs.back().questionID == 0; };
    for (int i = 0; i < 60 * 62 && !notice(); ++i)
        Frames(1);
    ASSERT_TRUE(notice());
    const InformationWindowData& d = dialogs.back();
    EXPECT_EQ(d.informationText, "Maaf koneksi Kamu kurang stabil, harap menunggu hingga download selesai.");
    EXPECT_EQ(d.buttonAText, "OK");
    EXPECT_TRUE(d.showButtonA);
    EXPECT_FALSE(d.showButtonB);
    EXPECT_FALSE(d.closeBut);
    EXPECT_EQ(d.charImage, 0);
    EXPECT_GT(rt.time().time, 59.9);
    Answer(0);
    EXPECT_FALSE(windowShown);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    ASSERT_TRUE(RunUntilSettled("MainMenu_Scene", 60 * 200));
    EXPECT_TRUE(master->checkedUpdate[0]);
}

/// Each failure, coming from a scene that can be returned to or not: the dialog, its id and its buttons; retrying
/// reloads the loading scene, which gets through once the fault is gone.
TEST_F(LoadingScene, FailuresShowTheirDialogOncePerPhase) {
    Open();
    enum Fault { SizeQuery, Download, MissingGroup, TamperedCache };
    struct Case {
        Fault fault;
        const char* prev;
        const char* target;
        int id;
        const char* text;
        const char* a;
        const char* b;  // "" when only one button
    };
    const char* retry = "Maaf koneksi Internet Kamu terganggu, tekan Retry untuk mendownload ulang.";
    const char* reload = "Gagal melakukan loading data! \n Coba lagi?";
    const Case cases[] = {
        {SizeQuery, "Login_Scene", "VexorCoreGame_Level1", 1, "Gagal Menghubungi Server.Coba lagi ? ", "Ok", ""},
        {SizeQuery, "StartUp_Scene", "VexorCoreGame_Level1", 1, "Gagal Menghubungi Server.Coba lagi ? ", "Ok", ""},
        {SizeQuery, "MainMenu_Scene", "VexorCoreGame_Level1", 1, "Gagal Menghubungi Server. Coba lagi? ", "Ok",
         "Cancel"},
        {Download, "Login_Scene", "MainMenu_Scene", 1, retry, "Retry", ""},
        {Download, "MainMenu_Scene", "MainMenu_Scene", 1, retry, "Retry", "Cancel"},
        // The menu's groups were never done: nowhere to go back to.
        {TamperedCache, "Login_Scene", "MainMenu_Scene", 2, reload, "OK", ""},
        {TamperedCache, "MainMenu_Scene", "MainMenu_Scene", 2, reload, "OK", ""},
        {MissingGroup, "Login_Scene", "VexorMiniGame_CityRace", 2, reload, "OK", "Cancel"},
        {MissingGroup, "MainMenu_Scene", "BrivantaGym_VexorChainReaction", 2, reload, "OK", "Cancel"},
    };
    const auto sourceFile = content.built / content.File("Vexor3D_Pose", "VXR_TEST_POSE");
    const std::string good = engine::testing::ReadText(sourceFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fault) + " from " + c.prev + " to " + c.target);
        Enter(c.prev);
        master->checkedUpdate = {};
        for (const auto& entry : std::filesystem::directory_iterator(catalogue->cacheFolder()))
            std::filesystem::remove(entry.path());
        if (c.fault == SizeQuery) master->selectedCID = "VXR_NOT_IN_THE_CATALOGUE";
        if (c.fault == Download) engine::testing::WriteText(sourceFile, "{\"tag\": \"short\"}");
        if (c.fault == MissingGroup) master->selectedCharImgLarge = "IMG_NOT_IN_THE_CATALOGUE";
        if (c.fault == TamperedCache) {
            // Everything cached: no download, the flag stays clear; one cached file changed, its size kept.
            for (const char* label : {"MainMenu_Scene", "Vexor3D_Pose"}) {
                auto op = catalogue->DownloadDependencies(label);
                for (int i = 0; i < 50 && !op->IsDone(); ++i)
                    Frames(1);
            }
            TamperSameSize(CacheFile("MainMenu_Scene", "MenuThing"));
        }
        EXPECT_FALSE(Go(c.target));
        engine::testing::WriteText(sourceFile, good);
        master->selectedCID = "VXR_TEST";
        master->selectedCharImgLarge = "IMG_LARGE";
        ASSERT_EQ(dialogs.size(), 1u);
        const InformationWindowData& d = dialogs.back();
        EXPECT_EQ(d.questionID, c.id);
        EXPECT_EQ(d.informationText, c.text);
        EXPECT_EQ(d.buttonAText, c.a);
        EXPECT_TRUE(d.showButtonA);
        EXPECT_EQ(d.showButtonB, std::string(c.b) != "");
        if (d.showButtonB) {
            EXPECT_EQ(d.buttonBText, c.b);
        }
        EXPECT_EQ(d.charImage, 0);
        EXPECT_FALSE(d.closeBut);
        EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
        EXPECT_FALSE(master->checkedUpdate[0]);
        EXPECT_FALSE(master->checkedUpdate[3]);
        EXPECT_NE(Registry("MenuThing"), "evil");
        Clear();
        Answer(0);
        ASSERT_TRUE(RunUntilSettled(c.target));
        EXPECT_EQ(scenes.front(), "Loading_Scene");
        EXPECT_TRUE(rt.log().Contains("RELOADING Loading_Scene"));
    }
}

TEST_F(LoadingScene, OneFailedDownloadStillTriesTheOthers) {
    Open();
    Enter("MainMenu_Scene");
    engine::testing::WriteText(content.built / content.File("Vexor3D_RacingCar", "Car"), "{\"tag\": \"tampered\"}");
    EXPECT_FALSE(Go("VexorCoreGame_Level1"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back().buttonAText, "Retry");
    EXPECT_TRUE(rt.log().Contains("DEBUG DOWNLOAD ERROR: "));
    EXPECT_TRUE(rt.log().Contains(" WHEN LOADING Vexor3D_RacingCar"));
    // The labels after the broken one were downloaded all the same; the broken file never reached the cache.
    EXPECT_TRUE(std::filesystem::exists(CacheFile("VexorCoreGame_Level1", "Level1Map")));
    EXPECT_TRUE(std::filesystem::exists(CacheFile("VexorMiniGame_CityRace", "Track")));
    EXPECT_FALSE(std::filesystem::exists(CacheFile("Vexor3D_RacingCar", "Car")));
    EXPECT_FALSE(master->checkedUpdate[3]);
    // Cancel goes back to the menu directly, without the loading scene.
    Clear();
    Answer(1);
    Frames(2);
    EXPECT_EQ(scenes, Strings{"MainMenu_Scene"});
    EXPECT_FALSE(windowShown);
    EXPECT_TRUE(master->loadedObjects.empty());
    // The menu's look-ups in the empty registry are content errors, not crashes.
    EXPECT_EQ(master->GetLoadedObject("GameData"), nullptr);
    EXPECT_TRUE(rt.log().Contains("content error: no loaded asset \"GameData\""));
}

TEST_F(LoadingScene, ATamperedCacheFileIsNeverLoaded) {
    Open();
    ASSERT_TRUE(Go("MainMenu_Scene"));
    Enter("MainMenu_Scene");
    // The flag is set: no size check, the cached file goes straight to the load, which checks it.
    TamperSameSize(CacheFile("MainMenu_Scene", "MenuThing"));
    EXPECT_FALSE(Go("MainMenu_Scene"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back().questionID, 2);
    EXPECT_TRUE(dialogs.back().showButtonB);  // the menu's groups were done once
    EXPECT_NE(Registry("MenuThing"), "evil");
    EXPECT_FALSE(std::filesystem::exists(CacheFile("MainMenu_Scene", "MenuThing")));
    // Retry fetches the file again from the content and loads it.
    Clear();
    Answer(0);
    ASSERT_TRUE(RunUntilSettled("MainMenu_Scene"));
    EXPECT_EQ(Registry("MenuThing"), "menu");
}

TEST_F(LoadingScene, CancelFromTheMenuReturnsWithoutTheLoadingScene) {
    Open();
    Enter("MainMenu_Scene");
    master->selectedCID = "VXR_NOT_IN_THE_CATALOGUE";
    EXPECT_FALSE(Go("VexorCoreGame_Level1"));
    Clear();
    Answer(1);
    Frames(2);
    EXPECT_EQ(scenes, Strings{"MainMenu_Scene"});
    EXPECT_FALSE(windowShown);
}

TEST_F(LoadingScene, TheCatalogueIsReadWhenTheServiceHoldsNone) {
    const auto report = content.Build();
    ASSERT_TRUE(report.ok);
    // A first read that failed leaves the service empty; the loading scene reads the location again.
    catalogue = &rt.AddService<engine::AssetCatalogue>(rt);
    rt.AddService<ContentLocation>(ContentLocation{content.built.string()});
    rt.LoadScene("StartUp_Scene");
    Frames(4);
    master = GameMaster::instance;
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(Go("MainMenu_Scene", 600));
    EXPECT_EQ(Registry("MenuThing"), "menu");
}

TEST_F(LoadingScene, EveryTargetLoadsFromTheGamesOwnContent) {
    const std::filesystem::path built = temp / "game-content";
    engine::ContentBuildOptions options;
    options.sourceFolder = VEXOR_CONTENT_DIR;
    options.outFolder = built;
    const auto report = engine::BuildContent(options);
    ASSERT_TRUE(report.ok) << report.errors.front();
    Open(32 * 1024 * 1024, built.string());
    RegisterGameAssetDecoders(*catalogue);
    master->selectedCID = "VXR_UNIT_A";
    master->selectedCharImg = "FRAME_VXR_UNIT_A_0";
    master->selectedCharImgLarge = "DETAIL_VXR_UNIT_A";
    for (const char* scene : {"MainMenu_Scene", "ScanKivets_Scene", "VexorCoreGame_Level1", "VexorMiniGame_CityRace",
                              "BrivantaGym_VexorChainReaction"}) {
        SCOPED_TRACE(scene);
        EXPECT_TRUE(Go(scene)) << (dialogs.empty() ? "" : dialogs.back().informationText);
        EXPECT_FALSE(master->loadedObjects.empty());
        if (std::string_view(scene) == "MainMenu_Scene") {
            ASSERT_TRUE(master->loadedObjects.contains("GameData"));
            EXPECT_NE(master->loadedObjects.at("GameData").As<GameDataSO>(), nullptr);
        }
    }
    // Every label the table names for any scene is a group of the content.
    for (const SceneLabels& entry : LoadingLabelTable::Entries()) {
        const LabelSelection pick{master->selectedCID, master->selectedCharImg, master->selectedCharImgLarge};
        for (const auto& labels :
             {LoadingLabelTable::SizeCheckLabels(entry.scene, pick), LoadingLabelTable::LoadLabels(entry.scene, pick)})
            for (const std::string& label : labels)
                EXPECT_TRUE(catalogue->HasLabel(label)) << entry.scene << " " << label;
    }
}

}  // namespace
}  // namespace vexor::testing
