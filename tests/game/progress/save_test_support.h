/*
 * Gives save tests a running game in miniature: runtime, private folder, fixed calendar, one
 * service account and a live SaveDataManager. Tests advance it with Frames, sign in with SignIn,
 * and read the results from the manager, the file at SavePath or the payloads gathered in gpgDone.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/services/game_services.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/progress/save_data_manager.h"

namespace vexor::test {

/// A fresh runtime with a temporary private folder, a calendar set to a known day, the game services with one
/// account, and an object holding the save manager; it records every FIRST_LOAD_GPG_DONE payload.
class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name plus process id keeps parallel test processes out of each other's files;
        // leftovers are removed before use.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        // Registered before the manager exists, so a notification sent during its creation is
        // caught too.
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&SaveFixture::OnGpgDone>(this),
                                                     DvMessageCenter::FIRST_LOAD_GPG_DONE);
        auto& folders = rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged");
        folders.SetPrivateFolder(folder / "private");
        rt.AddService<engine::Calendar>(rt.clock()).SetNow(engine::DateTime(2026, 12, 22, 9, 0));
        engine::GameServicesSettings settings;
        settings.dataFolder = folder / "private";
        settings.defaultAccount = engine::ServiceAccount{"player-1", "player@example.com", "Player One"};
        settings.tokenSecret = "test-secret";
        // A constant clock keeps time-dependent service results repeatable.
        settings.unixNow = [] { return std::int64_t{1'800'000'000}; };
        services = &rt.AddService<engine::GameServices>(rt, settings);
        services->Activate({true, true, true, false});
        manager = rt.CreateGameObject("GameMaster")->AddComponent<SaveDataManager>();
    }
    void TearDown() override {
        // The notification center outlives the fixture, so its observer and log pointers must be
        // dropped before the runtime goes.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }
    void OnGpgDone(DvSender, const DvPayload& e) {
        const auto* value = e.TryGet<std::int32_t>();
        // A payload without an Int32 is recorded as -1, so the number of notifications stays
        // right.
        gpgDone.push_back(value ? *value : -1);
    }
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    void SignIn() {
        services->SignIn([](bool) {});
        // The outcome is checked after a few frames, not through the callback.
        Frames();
        ASSERT_TRUE(services->IsSignedIn());
    }
    std::filesystem::path SavePath() const { return folder / "private" / SaveDataManager::kSaveFile; }

    std::filesystem::path folder;
    engine::Runtime rt;
    engine::GameServices* services = nullptr;
    SaveDataManager* manager = nullptr;
    std::vector<int> gpgDone;
};

}  // namespace vexor::test
