/*
 * Boots a small in-process game for each test and gives the tests hands and eyes on it. SetUp adds
 * the services, runs the start-up scene until the game master has its player data, then gives that
 * data a known robot, level and number of plays. A derived fixture calls this SetUp first,
 * registers its own scene and loads it. Time moves only when a test steps frames, input comes from
 * the held accelerometer and from presses by path, and results come back through texts, the save
 * and the recorded posts.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/platform/screen.h"
#include "engine/ui/ui_query.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"

namespace vexor::testing {

/// An acceleration a test sets frame by frame.
class HeldAcceleration : public engine::IAccelerationSource {
public:
    engine::Vec3 value = engine::Accelerometer::kResting;
    // The argument is ignored: a value stays in force for every read until the test sets another.
    engine::Vec3 ReadAcceleration(double) override { return value; }
};

/// A start-up scene with a game master and its save, a gym scene registered by the test, and stand-ins for where
/// the gym leads; its own data folder, a set calendar, a seeded random source and a held accelerometer. Records
/// the scene's posts by name.
class GymFixture : public ::testing::Test {
protected:
    static constexpr const char* kRobot = "VXR_UNIT_A";

    void SetUp() override {
        // The test name and process id keep test processes running side by side out of each
        // other's saves.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-gym-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        // The notification center is shared by the whole process, so it is reset before this
        // test's scenes and handlers register with it.
        bus.Reset();
        bus.SetLog(&rt.log());
        // Being set is enough: even an empty GYM_ECHO turns the echo on.
        rt.log().SetEcho(std::getenv("GYM_ECHO") != nullptr);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        // Prefs takes the calendar, so the calendar is created first. The fixed date keeps
        // anything that depends on the day the same in every run.
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        calendar.SetNow(engine::DateTime(2026, 12, 25, 10, 0));
        rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), calendar);
        screen = &rt.AddService<engine::Screen>();
        // A fixed seed makes random picks repeat from run to run.
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::Accelerometer>(rt.time()).SetSource(&accel);
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        // Without a builder these scenes hold nothing that could lead on, so a test can check
        // where the game arrived.
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("MainMenu_Scene", 3, nullptr);
        rt.RegisterScene("VexorCoreGame_Level1", 7, nullptr);
        rt.RegisterTemplate("PoseModel", [](engine::Runtime& r) { return r.CreateGameObject("pose"); });
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        // Taken only after the start-up frames; what follows, AddClip included, writes through
        // this pointer.
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->playerData);
        // Indexed by level: level 0 needs 100 experience to rise, level 1 needs 200, up to entry
        // 10.
        master->expTreshold = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};
        master->selectedCID = kRobot;
        master->prevSceneName = "VexorCoreGame_Level1";
        // The key is the robot's id plus "_POSE", and the asset points at the PoseModel template
        // registered above.
        master->loadedObjects[std::string(kRobot) + "_POSE"] = engine::Asset::Of<engine::ObjectTemplate>(
            "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"PoseModel", ""}));
        master->playerData->VexorSetUnlocked(kRobot, true, engine::DateTime(2026, 12, 25, 9, 0));
        master->playerData->VexorSeGymEnergy(kRobot, 3);
        master->playerData->VexorSetLV(kRobot, 0);
        master->playerData->VexorSetEXP(kRobot, 0);
        for (const char* name : {"gym_cheer", "gym_jingle", "gym_tick", "gym_end"})
            AddClip(name, 1.0);
        // Registered after the start-up frames, so posts made while booting are not recorded.
        bus.AddObserver(DvHandler::Of<&GymFixture::OnPose>(this), DvMessageCenter::VEXORPOSE_CHANGE_POSE);
        bus.AddObserver(DvHandler::Of<&GymFixture::OnCurtain>(this), DvMessageCenter::ENCLOSURE_STATE_UPDATE);
    }
    void TearDown() override {
        // accel is declared after rt and therefore destroyed before it, so the accelerometer has
        // to let go of it here.
        if (auto* a = rt.FindService<engine::Accelerometer>()) a->ClearSource(&accel);
        DvNotificationCenter::instance().Reset();
        // The center outlives this fixture, so it must not keep a pointer to the runtime's log.
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    void AddClip(const std::string& key, double seconds) {
        // A silent clip supplies a length without an audio file; a key used before is replaced.
        master->loadedObjects[key] =
            engine::Asset::Of<engine::AudioClip>("audio", engine::AudioClip::Silent(key, seconds));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Truncates to whole frames and adds one: Wait(0.5) steps 31 frames. These are real frames, so
    // a paused game gets through them without game time passing.
    void Wait(double seconds) { Frames(static_cast<int>(seconds * 60) + 1); }
    /// Steps until `path` is shown, for at most `seconds`, then one frame more: a player sees a button a frame
    /// before pressing it, and a button binds its click as it starts.
    bool WaitShown(const std::string& path, double seconds) {
        // With 1 second this steps at most 60 frames, then the extra one. The result is read after
        // that last frame, so something that has just vanished counts as not shown.
        for (int i = 0; i < static_cast<int>(seconds * 60) && !Shown(path); ++i)
            Frames(1);
        Frames(1);
        return Shown(path);
    }
    bool Shown(const std::string& path) const { return engine::UIQuery::IsShown(rt, path); }
    void Press(const std::string& path) {
        const auto result = engine::UIQuery::Press(rt, path);
        ASSERT_TRUE(result) << path << ": " << result.reason;
    }
    std::string Text(const std::string& path) const { return engine::UIQuery::Text(rt, path).value_or("<none>"); }
    /// Holds the phone at `g` for `frames` frames, then rests it.
    void Shake(int frames, float g = 3.0f) {
        for (int i = 0; i < frames; ++i) {
            // Set before each step so that exactly `frames` steps see it; the resting value is
            // first seen by the step after the call.
            accel.value = {0, g, 0};
            Frames(1);
        }
        accel.value = engine::Accelerometer::kResting;
    }
    void Post(const DvName& name, const DvPayload& e = {}) {
        DvNotificationCenter::instance().PostNotification(name, nullptr, e);
    }
    PlayerData Saved() {
        // Goes through the save manager and the save conversion instead of copying the master's
        // player data, so tests check what was stored.
        auto record = master->saveManager->LoadOrCreateData();
        EXPECT_TRUE(record);
        return PlayerDataFromSave(*record, nullptr);
    }
    /// Answers the score dialog the score send ends with (without a server: "not registered") with its button A.
    void AnswerScoreDialog() {
        ASSERT_TRUE(WaitShown("Canvas/InformationWindow/Window/Buttons/A", 5));
        Press("Canvas/InformationWindow/Window/Buttons/A");
        Frames(1);
    }
    std::string WindowText() const { return Text("Canvas/InformationWindow/Window/Text"); }

    void OnPose(DvSender, const DvPayload& e) {
        // Payloads without an int32 are skipped; the rest keep their order, so back() is the
        // latest pose.
        if (const auto* p = e.TryGet<std::int32_t>()) poses.push_back(*p);
    }
    void OnCurtain(DvSender, const DvPayload& e) {
        if (const auto* p = e.TryGet<std::int32_t>()) curtain.push_back(*p);
    }

    engine::Runtime rt;
    std::filesystem::path folder;
    engine::Screen* screen = nullptr;
    GameMaster* master = nullptr;
    HeldAcceleration accel;
    std::vector<int> poses;
    std::vector<int> curtain;
};

}  // namespace vexor::testing
