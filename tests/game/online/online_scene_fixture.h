#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/services/game_services.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_query.h"
#include "engine/web/http_client.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/online/register_info_panel_behaviour.h"
#include "game/online/server_api.h"
#include "game/progress/character_list.h"
#include "game/progress/player_data.h"
#include "game/progress/save_data.h"
#include "game/scenes/login_scene.h"
#include "game/scenes/start_up_scene.h"
#include "server/promoter_server.h"
#include "server/server_clock.h"
#include "tests/engine/web/closed_port.h"
#include "tests/support/step_until.h"

namespace vexor::testing {

inline constexpr char kTokenSecret[] = "secret-shared-with-the-game-services";
inline constexpr char kPanelText[] = "Canvas/InfoPanel/Panel/Question";
inline constexpr char kPanelOK[] = "Canvas/InfoPanel/Panel/OK";
inline constexpr char kPanelCancel[] = "Canvas/InfoPanel/Panel/Cancel";
inline constexpr char kUserNameInput[] = "Canvas/Forms/RegisterUserName/UserNameInput";
inline constexpr char kMonthInput[] = "Canvas/Forms/RegisterAge/MonthInput";
inline constexpr char kYearInput[] = "Canvas/Forms/RegisterAge/YearInput";
inline constexpr char kFormOK[] = "Canvas/Forms/OK";
inline constexpr char kSkip[] = "Canvas/Forms/Lewati";

/// The start-up and login scenes as the game builds them, with stand-in loading and menu scenes, over a fresh data
/// folder, the game services stand-in and the reference promoter server on a loopback port. Tests set the
/// public knobs, then `Launch`.
class OnlineScenes : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-online-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        // The server stops when the fixture goes, after the runtime has closed its connections.
        std::filesystem::remove_all(folder);
    }

    /// Adds the services and scenes (once), starts the server unless `serverDown`, and loads the start-up scene.
    void Install() {
        if (installed) return;
        installed = true;
        if (!serverDown) {
            vexor::server::ServerOptions options;
            options.settings.apiKey = ServerSettings::Builtin().api_key;
            options.settings.idTokenSecret = kTokenSecret;
            options.settings.appVersion = serverVersion;
            options.settings.workerThreads = 4;
            options.databaseFile = folder / "server" / "promoter.db";
            std::filesystem::create_directories(folder / "server");
            server = std::make_unique<vexor::server::PromoterServer>(options, serverClock, [](std::string_view) {});
            std::string error;
            ASSERT_TRUE(server->Start(0, &error)) << error;
        }
        auto& folders = rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged");
        folders.SetPrivateFolder(folder / "private");
        calendar = &rt.AddService<engine::Calendar>(rt.clock());
        calendar->SetNow(now);
        prefs = &rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), *calendar);
        if (firstTimeInstall) prefs->SetInt("FirstTimeInstall", *firstTimeInstall);
        device = &rt.AddService<engine::Device>();
        engine::GameServicesSettings services;
        services.dataFolder = folder / "private";
        services.defaultAccount = engine::ServiceAccount{"player-1", "player@example.com", "Pemain"};
        services.tokenSecret = tokenSecret;
        services.unixNow = [this] { return serverClock.UnixSeconds(); };
        gpg = &rt.AddService<engine::GameServices>(rt, services);
        http = &rt.AddService<engine::HttpClient>(rt);
        ServerSettings settings = ServerSettings::Builtin();
        // A closed port stands for a server out of reach.
        settings.baseUrl =
            server ? server->BaseAddress() : "http://127.0.0.1:" + std::to_string(engine::test::ClosedLoopbackPort());
        settings.connectTimeoutSeconds = 2;
        settings.timeoutSeconds = 5;
        rt.AddService<ServerApi>(*http, settings);
        rt.AddService<engine::Tweens>(rt);
        if (withAudio) rt.AddService<engine::Audio>(rt);
        rt.AddService<StartUpSceneSettings>(startUpSettings);
        rt.RegisterScene("StartUp_Scene", 0, BuildStartUpScene);
        rt.RegisterScene("Login_Scene", 1, BuildLoginScene);
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("MainMenu_Scene", 3, nullptr);
    }
    void Launch() {
        Install();
        rt.LoadScene("StartUp_Scene");
        Frame();
    }

    /// One frame. While a request is on its way the frame first waits (up to 20 ms) for news of it, so simulated
    /// time runs slower than the loopback server even on a loaded machine.
    void Frame() {
        if (http && http->PendingCount() > 0) http->WaitForActivity(std::chrono::milliseconds(20));
        rt.Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    /// Steps frames until `condition` holds. Answers come from the server at the machine's pace, so the bound is
    /// wall time (the tests' patience), not a number of frames.
    bool RunUntil(const std::function<bool()>& condition) { return test::StepUntil(condition, [this] { Frame(); }); }
    bool RunUntilScene(std::string_view name) {
        return RunUntil([&] { return rt.activeScene().name == name && !rt.IsLoadPending(); });
    }
    /// Steps until the panel is open and still (its growth over) with `text`.
    bool RunUntilPanel(std::string_view text) {
        return RunUntil([&] { return PanelText() == text && PanelOpen(); });
    }
    bool PanelOpen() {
        auto* panel = rt.FindObjectOfType<RegisterInfoPanelBehaviour>();
        return panel && panel->isOpen;
    }
    bool PanelHidden() { return !engine::UIQuery::IsShown(rt, "Canvas/InfoPanel/Panel"); }

    std::string PanelText() { return engine::UIQuery::Text(rt, kPanelText).value_or(""); }
    bool Shown(std::string_view path) { return engine::UIQuery::IsShown(rt, path); }
    ::testing::AssertionResult Press(std::string_view path) {
        const auto result = engine::UIQuery::Press(rt, path);
        if (result) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.reason;
    }
    ::testing::AssertionResult Type(std::string_view path, std::string_view text) {
        const auto result = engine::UIQuery::Type(rt, path, text);
        if (result) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.reason;
    }
    std::size_t LogCount(std::string_view fragment) {
        std::size_t n = 0;
        for (const auto& line : rt.log().Lines())
            if (line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    GameMaster* Master() { return GameMaster::instance; }
    PlayerData& Player() { return *GameMaster::instance->playerData; }

    /// Writes a save record with `playerName` into the device account's cloud slot, as an earlier install would
    /// have, and signs out again.
    void PutCloudSave(const std::string& playerName) {
        Install();
        gpg->Activate({true, true, true, false});
        bool done = false;
        gpg->SignIn([&](bool) {
            gpg->OpenSavedGame("gdt", [&](engine::SavedGameStatus, const engine::SlotMetadata& slot) {
                SaveData record = SaveData::New(CharacterList::Builtin().ids(), engine::DateTime::Zero().ToStoredText(),
                                                engine::DateTime::Zero().ToStoredText());
                record._playerName = playerName;
                gpg->CommitSavedGame(slot, 60, "Saved game at earlier", EncodeSaveData(record),
                                     [&](engine::SavedGameStatus, const engine::SlotMetadata&) { done = true; });
            });
        });
        for (int i = 0; i < 20 && !done; ++i)
            rt.Step(kFrame);
        ASSERT_TRUE(done);
        gpg->SignOut();
    }

    static constexpr double kFrame = 1.0 / 30.0;

    // Knobs, set before `Launch`.
    engine::DateTime now{2026, 12, 22, 10, 0};
    std::optional<int> firstTimeInstall = 0;
    int serverVersion = 1;
    bool serverDown = false;
    std::string tokenSecret = kTokenSecret;
    bool withAudio = false;
    StartUpSceneSettings startUpSettings;

    std::filesystem::path folder;
    vexor::server::SettableServerClock serverClock{engine::DateTime(2026, 12, 22, 10, 0), 1'797'933'600};
    std::unique_ptr<vexor::server::PromoterServer> server;
    engine::Runtime rt;
    bool installed = false;
    engine::Calendar* calendar = nullptr;
    engine::Prefs* prefs = nullptr;
    engine::Device* device = nullptr;
    engine::GameServices* gpg = nullptr;
    engine::HttpClient* http = nullptr;
};

}  // namespace vexor::testing
