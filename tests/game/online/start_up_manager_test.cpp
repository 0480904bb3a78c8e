/*
 * Runs the start-up scene towards the login and checks the branches on the way: cloud fetch and
 * reload, failed fetch, version check, missing Play Games app, music and play-time guard. Tests
 * set the fixture's inputs before Launch, step until a scene or window appears, then read
 * preferences, log lines and objects. Counts of log lines show how often a step ran, which the
 * final scene alone could not tell. Tests that change gpg or device beforehand call Install ahead
 * of Launch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/platform/file_io.h"
#include "game/core/dv_message_center.h"
#include "game/core/information_window_behaviour.h"
#include "game/core/information_window_data.h"
#include "game/core/master_volume_controller.h"
#include "game/online/emak_emak_behaviour.h"
#include "game/online/start_up_manager.h"
#include "tests/game/online/online_scene_fixture.h"

namespace vexor::testing {
namespace {

// Adds shortcuts for the information window to the shared online scene fixture. WindowText gives
// an empty string when there is no text to be found, so a missing window fails a comparison
// instead of ending the test on an empty optional.
class StartUp : public OnlineScenes {
protected:
    std::string WindowText() { return engine::UIQuery::Text(rt, "InformationWindow/Window/Text").value_or(""); }
    bool WindowShown() { return Shown("InformationWindow/Window"); }
    bool RunUntilWindow() {
        return RunUntil([&] { return WindowShown(); });
    }
};

TEST_F(StartUp, FirstStartFetchesTheCloudSaveReloadsOnceAndGoesOnToTheLogin) {
    // An unset value stands for a device on which the game has not run yet; a second start is set
    // up with 0 instead.
    firstTimeInstall.reset();
    PutCloudSave("Sari");
    Launch();
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    // The fallback 1 differs from the expected 0, so a preference that was never written fails
    // here. The next check does the same with -1.
    EXPECT_EQ(prefs->GetInt("FirstTimeInstall", 1), 0);
    EXPECT_EQ(prefs->GetInt("HasGoogleSaveGame", -1), 1);
    EXPECT_TRUE(gpg->IsSignedIn());
    // The reloaded scene read the fetched file.
    EXPECT_EQ(Player().playerName, "Sari");
    EXPECT_EQ(LogCount("OPEN AND LOAD GOOGLE DATA SAVE"), 1u);
    EXPECT_EQ(LogCount("START RELOAD"), 1u);
    EXPECT_EQ(LogCount("AFTER RELOAD SCENE"), 1u);
    // Two passes, one before the reload and one after it. The single fetch and single reload above
    // show that the second pass does not fetch again, which would loop.
    EXPECT_EQ(LogCount("Start init"), 2u);
    // The reload must not leave a second game master or guard beside the one that was already
    // there.
    EXPECT_EQ(rt.FindObjectsOfType<GameMaster>().size(), 1u);
    EXPECT_EQ(rt.FindObjectsOfType<EmakEmakBehaviour>().size(), 1u);
    EXPECT_TRUE(gpg->configuration().savedGames && gpg->configuration().requestEmail &&
                gpg->configuration().requestIdToken);
}

TEST_F(StartUp, ASecondStartSignsNothingInAndGoesStraightToTheLogin) {
    firstTimeInstall = 0;
    Launch();
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    EXPECT_FALSE(gpg->IsSignedIn());
    EXPECT_EQ(LogCount("OPEN AND LOAD GOOGLE DATA SAVE"), 0u);
    EXPECT_EQ(LogCount("START RELOAD"), 0u);
    // This line is logged although nothing was reloaded, so it is no sign of a reload; START
    // RELOAD is.
    EXPECT_EQ(LogCount("AFTER RELOAD SCENE"), 1u);
    // The reread's own DATA_INIT_READY starts nothing more.
    EXPECT_EQ(LogCount("Start init"), 1u);
    // HasKey rather than a value, because this path must leave the preference unwritten.
    EXPECT_FALSE(prefs->HasKey("HasGoogleSaveGame"));
    EXPECT_TRUE(device->NeverSleep());
    EXPECT_EQ(device->TargetFrameRate(), 60);
}

/// A first start whose fetch cannot happen keeps the local save, goes on, and tries again next time.
struct FailedFetch {
    const char* name;
    engine::SignInStatus signIn;
    bool brokenSlot;  ///< The slot cannot be opened.
};

class StartUpFailedFetch : public StartUp, public ::testing::WithParamInterface<FailedFetch> {};

// Both rows must end alike, with the login reached, no reload and the local file still there,
// whether it is the sign-in or the opening of the slot that fails.
TEST_P(StartUpFailedFetch, KeepsTheLocalSaveAndGoesOn) {
    firstTimeInstall.reset();
    Install();
    gpg->SetSignInOutcome(GetParam().signIn);
    if (GetParam().brokenSlot) {
        // Slot metadata that cannot be read: the slot cannot be opened.
        std::filesystem::create_directories(gpg->SlotsFolder() / "player-1");
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic((gpg->SlotsFolder() / "player-1" / "gdt.meta").string(),
                                            std::string("not metadata"), &error))
            << error;
    }
    Launch();
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    // With 1 as the fallback this passes for a preference that is absent or still 1. What matters
    // is that it is not 0, the value of a start that no longer fetches.
    EXPECT_EQ(prefs->GetInt("FirstTimeInstall", 1), 1);
    // Here the fallback is -1, so the 0 must really have been written.
    EXPECT_EQ(prefs->GetInt("HasGoogleSaveGame", -1), 0);
    EXPECT_EQ(LogCount("START RELOAD"), 0u);
    // One pass only, where a good fetch gives two, because no reload follows.
    EXPECT_EQ(LogCount("Start init"), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "private" / "gdt.dv"));
}

INSTANTIATE_TEST_SUITE_P(Fetches, StartUpFailedFetch,
                         ::testing::Values(FailedFetch{"SignInFails", engine::SignInStatus::Failed, false},
                                           FailedFetch{"SlotCannotBeOpened", engine::SignInStatus::Success, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, ASecondDataInitReadyDoesNotStartASecondRoutine) {
    firstTimeInstall.reset();
    Install();
    // The delay holds the first routine in its wait for the cloud, so that the notifications below
    // arrive in the middle of it.
    gpg->SetLatencyFrames(20);
    Launch();
    // The log line is the sign that the fetch has begun; posting before it would not test the
    // wait.
    ASSERT_TRUE(RunUntil([&] { return LogCount("OPEN AND LOAD GOOGLE DATA SAVE") > 0; }));
    // While the first start waits for the cloud, the save is announced again.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::DATA_INIT_READY, this);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::DATA_INIT_READY, this);
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    // A routine started by either extra notification would have logged a fetch of its own.
    EXPECT_EQ(LogCount("OPEN AND LOAD GOOGLE DATA SAVE"), 1u);
    // One routine before the reload, one after it.
    EXPECT_EQ(LogCount("Start init"), 2u);
}

// One state of the server and whether it must bring up the update window.
struct Version {
    const char* name;
    int serverVersion;  ///< The app is version 1.
    bool serverDown;
    bool window;
};

class StartUpVersion : public StartUp, public ::testing::WithParamInterface<Version> {};

TEST_P(StartUpVersion, OnlyANewerVersionAsksToUpdate) {
    // Both values are set before Launch because the version is checked during start-up.
    serverVersion = GetParam().serverVersion;
    serverDown = GetParam().serverDown;
    Launch();
    // Reaching the login is not enough: the log is searched too, so that a notice of a new version
    // that did not stop the start would still fail the test.
    if (!GetParam().window) {
        ASSERT_TRUE(RunUntilScene("Login_Scene"));
        EXPECT_THAT(rt.log().Lines(), ::testing::Not(::testing::Contains(::testing::Field(
                                          &engine::LogLine::text, ::testing::HasSubstr("ada versi baru")))));
        return;
    }
    ASSERT_TRUE(RunUntilWindow());
    EXPECT_EQ(WindowText(), "Brivanta Vexor Nebula ada versi baru nih! Update sekarang yuk!");
    EXPECT_EQ(engine::UIQuery::Text(rt, "InformationWindow/Window/Buttons/A/Label").value_or(""), "UPDATE");
    EXPECT_EQ(engine::UIQuery::Text(rt, "InformationWindow/Window/Buttons/B/Label").value_or(""), "SKIP");
    // With Close hidden the player has to pick one of the two answers.
    EXPECT_FALSE(Shown("InformationWindow/Window/Close"));

    // UPDATE opens the store page and stays.
    ASSERT_TRUE(Press("InformationWindow/Window/Buttons/A"));
    // A few more frames give an unwanted change of scene time to happen before the checks.
    Frames(5);
    EXPECT_EQ(rt.activeScene().name, "StartUp_Scene");
    EXPECT_FALSE(WindowShown());
    ASSERT_EQ(device->OpenedURLs().size(), 1u);
    // The expected address is read from the scene's own StartUpManager, so it is not repeated
    // here.
    EXPECT_EQ(device->OpenedURLs()[0], rt.FindObjectOfType<StartUpManager>()->appStoreUrl);
    EXPECT_EQ(LogCount("masuk"), 1u);
    EXPECT_EQ(LogCount("Done"), 1u);
}

// Against app version 1, the server's 1 and 0 are not newer and 2 is. Offline sets serverDown and
// must not hold up the start.
INSTANTIATE_TEST_SUITE_P(Versions, StartUpVersion,
                         ::testing::Values(Version{"Same", 1, false, false}, Version{"Older", 0, false, false},
                                           Version{"Offline", 1, true, false}, Version{"Newer", 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, SkippingTheUpdateGoesOnToTheLogin) {
    serverVersion = 3;
    Launch();
    ASSERT_TRUE(RunUntilWindow());
    ASSERT_TRUE(Press("InformationWindow/Window/Buttons/B"));
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    // SKIP goes on without opening the store page.
    EXPECT_TRUE(device->OpenedURLs().empty());
}

TEST_F(StartUp, WithoutThePlayGamesAppItAsksToInstallItAndStops) {
    Install();
    device->SetAppInstalled(StartUpManager::kPlayGamesPackage, false);
    Launch();
    ASSERT_TRUE(RunUntilWindow());
    EXPECT_EQ(WindowText(), "HP mu belum terinstall Goole Play Games nih, install dulu yuk!");
    // Only one answer is offered, so the window gives no way to go on without the app.
    EXPECT_FALSE(Shown("InformationWindow/Window/Buttons/B"));
    ASSERT_TRUE(Press("InformationWindow/Window/Buttons/A"));
    // Thirty frames after the answer the scene is unchanged and no init has been logged, so the
    // routine stopped before that point instead of resuming once the window was answered.
    Frames(30);
    EXPECT_EQ(rt.activeScene().name, "StartUp_Scene");
    EXPECT_EQ(LogCount("Start init"), 0u);
    ASSERT_EQ(device->OpenedURLs().size(), 1u);
    EXPECT_EQ(device->OpenedURLs()[0], rt.FindObjectOfType<StartUpManager>()->playGamesStoreUrl);
}

TEST_F(StartUp, WithAudioTheMusicLivesWithTheGameMasterAcrossTheReload) {
    // The unset value brings about the fetch and with it the reload, which the music has to
    // outlive.
    firstTimeInstall.reset();
    withAudio = true;
    startUpSettings.audioFolder = std::filesystem::path(VEXOR_CONTENT_DIR) / "audio";
    Launch();
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    Frames(5);
    MasterVolumeController* controller = Master()->musicFXController;
    ASSERT_NE(controller, nullptr);
    // Comparing addresses proves that the controller sits on the game master's own object, not on
    // another one of the same kind.
    EXPECT_EQ(&controller->gameObject(), &Master()->gameObject());
    EXPECT_EQ(rt.FindObjectsOfType<MasterVolumeController>().size(), 1u);
    // An ASSERT, since the lines below index BGM[1] and must not run on a shorter list.
    ASSERT_GT(controller->BGM.size(), 1u);
    EXPECT_NE(controller->BGM[1], nullptr);
    EXPECT_EQ(controller->musicPlayer->clip(), controller->BGM[1]);
    EXPECT_TRUE(controller->musicPlayer->isPlaying());
}

// Records the text of each information window request it hears, in order, so that a test can
// compare the full sequence.
class StartUpGuard : public StartUp {
public:
    void OnContent(DvSender, const DvPayload& e) {
        // GetRecord gives null when the payload holds no such record; those messages are passed
        // over.
        if (const auto* request = e.GetRecord<InformationWindowData>()) shown.push_back(request->informationText);
    }

protected:
    std::vector<std::string> shown;
};

TEST_F(StartUpGuard, ThePlayTimeGuardLivesWithTheGameMasterOnTheRunsTimes) {
    // 21:15 lies between the second time, 21:10, and the third, 21:20, so the warning due is the
    // one at index 1. Its message gives the hour on a 12-hour clock, as 09:15.
    now = engine::DateTime(2026, 12, 22, 21, 15);
    startUpSettings.warningTimes = {engine::TimeSpan(21, 0, 0),  engine::TimeSpan(21, 10, 0),
                                    engine::TimeSpan(21, 20, 0), engine::TimeSpan(21, 30, 0),
                                    engine::TimeSpan(21, 40, 0), engine::TimeSpan(21, 50, 0)};
    Launch();
    // The observer is in place before the run to the login, so a warning shown too early would be
    // recorded there.
    DvNotificationCenter::instance().AddObserver(DvHandler::Of<&StartUpGuard::OnContent>(this),
                                                 DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    auto* guard = rt.FindObjectOfType<EmakEmakBehaviour>();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(Master()->emakManager, guard);
    EXPECT_EQ(&guard->gameObject(), &Master()->gameObject());
    EXPECT_EQ(guard->warningTimeList, startUpSettings.warningTimes);
    // Warning 1 is due, but the login is no game scene: it waits.
    EXPECT_TRUE(guard->hasOfftimeWarning);
    EXPECT_TRUE(shown.empty());

    // The main menu counts as a game scene, so the waiting warning is released there.
    rt.LoadScene("MainMenu_Scene");
    Frames(2);
    // The same pointer as before shows that the guard outlived the change of scene.
    EXPECT_EQ(rt.FindObjectOfType<EmakEmakBehaviour>(), guard);
    // Exactly one entry: the held warning comes once, and the one for 21:00, also past by now,
    // does not come with it.
    EXPECT_THAT(shown, ::testing::ElementsAre("Sudah jam 09:15, siap-siap selesaikan game-mu ya!"));
}

/// RETRY on the game master's failure windows: the guard, first to hear the answer, hides the window before the game
/// master's new send shows its message, so that message stays on screen.
TEST_F(StartUp, ARetryAnswerLeavesTheNewSendsMessageShown) {
    Launch();
    ASSERT_TRUE(RunUntilScene("Login_Scene"));
    GameMaster* master = Master();
    master->playerData->gID = "player-1";
    master->accessToken = "token";
    for (const int window : {51, 52}) {
        SCOPED_TRACE(window);
        // Set again for each window, so the second round does not lean on what the first send left
        // behind.
        master->tempGameID = 17;
        master->tempScore = 40;
        master->ShowInfoWindow(window, 0, "Gagal mengirimkan score.", "RETRY", "CANCEL", true);
        ASSERT_TRUE(Press("InformationWindow/Window/Buttons/A"));
        // With the two listeners in the other order the hide would come last and this check would
        // fail.
        EXPECT_TRUE(WindowShown());
        EXPECT_EQ(WindowText(), "Menghubungi Server ");
    }
}

}  // namespace
}  // namespace vexor::testing
