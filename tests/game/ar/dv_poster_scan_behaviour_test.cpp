/*
 * Runs the poster scan inside a live runtime, with the test standing in for tracker and camera.
 * SetUp starts a game master through its start-up scene and fills its asset registry; Enter then
 * loads the scan scene, and Post and Show send the notifications the behaviour reacts to. Its
 * answers are read from the scene objects, the log and two observers that collect message texts
 * and curtain values. The notification center is shared by the whole process, so each test resets
 * it on the way in and on the way out.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <set>

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/ui/turntable.h"
#include "game/ar/dv_poster_scan_behaviour.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/core/information_window_data.h"
#include "game/progress/save_data_manager.h"

namespace vexor::testing {
namespace {

/// A game master holding the console and three character models, and a poster scan scene with its poster marker.
class PosterScan : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name plus process id gives each running test its own folder, so tests run side by
        // side do not share preferences or saves.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-poster-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        auto& bus = DvNotificationCenter::instance();
        // Reset has to come before the observers are added, or it would drop them too. They are in
        // place before the scan scene loads because its opening message is posted without being
        // asked for.
        bus.Reset();
        bus.SetLog(&rt.log());
        bus.AddObserver(DvHandler::Of<&PosterScan::OnWindow>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
        bus.AddObserver(DvHandler::Of<&PosterScan::OnCurtain>(this), DvMessageCenter::ENCLOSURE_STATE_UPDATE);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        calendar.SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), calendar);
        // A fixed seed repeats the same sequence in each run, so checks on drawn characters do not
        // pass or fail by chance.
        rt.AddService<engine::Random>(11);
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("ScanPoster_Scene", 6, [this](engine::Runtime& r) { BuildScene(r); });
        rt.RegisterTemplate("Console", [](engine::Runtime& r) {
            engine::GameObject* console = r.CreateGameObject("console");
            r.CreateGameObject("Base", console);
            r.CreateGameObject("Turntable", console)->AddComponent<engine::Turntable>()->axis = engine::TurnAxis::Depth;
            return console;
        });
        rt.RegisterTemplate("Model", [](engine::Runtime& r) { return r.CreateGameObject("model"); });
        rt.LoadScene("StartUp_Scene");
        // GameMaster::instance is read only after a few frames, once the start-up scene has been
        // running.
        for (int i = 0; i < 4; ++i)
            rt.Step(1.0 / 60);
        master = GameMaster::instance;
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs and
        // cleans the shared center.
        ASSERT_NE(master, nullptr);
        // The registry entry carries only a template's name; the object itself is built by the
        // function registered under that name above.
        auto add = [&](const std::string& key, const char* templateName) {
            master->loadedObjects[key] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{templateName, ""}));
        };
        add("Holo Console", "Console");
        for (const char* key : {"VXR_BLAZE", "VXR_TORQUE", "VXR_GALE"})
            add(key, "Model");
    }
    void TearDown() override {
        // The center would otherwise keep handlers bound to this fixture and a pointer to its
        // runtime's log, both of which are gone after the test.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }
    // Runs on each load of the scan scene and hands over listCID as it is at that moment, so a
    // test that wants another list must change it before Enter.
    void BuildScene(engine::Runtime& r) {
        engine::GameObject* resting = r.CreateGameObject("DefaultContainer");
        engine::GameObject* objects = r.CreateGameObject("Objects", resting);
        poster = r.CreateGameObject("SPC_POSTER");
        scan = r.CreateGameObject("PosterScan")->AddComponent<DvPosterScanBehaviour>();
        scan->defaultContainerPos = resting;
        scan->objectsContainer = objects;
        scan->listCID = listCID;
    }
    void Enter() {
        rt.LoadScene("ScanPoster_Scene");
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Posts, then runs one frame, so effects that wait for the next update are visible to the
    // caller.
    void Post(const DvName& name, const DvPayload& payload = {}) {
        DvNotificationCenter::instance().PostNotification(name, this, payload);
        Frames(1);
    }
    void Show() { Post(DvMessageCenter::AR_TRACKING_FOUND, DvPayload::Ref(poster->shared_from_this())); }
    /// The characters standing on the console now.
    std::vector<std::string> Shown() const {
        // Models are held weakly, so one that is already destroyed is skipped. activeInHierarchy
        // also leaves out a model that is itself active but sits under a hidden container.
        std::vector<std::string> out;
        for (const auto& [key, model] : scan->instantiated3D)
            if (auto m = model.lock(); m && m->activeInHierarchy()) out.push_back(key);
        return out;
    }
    void OnWindow(DvSender, const DvPayload& e) {
        if (const auto* w = e.GetRecord<InformationWindowData>()) windows.push_back(w->informationText);
    }
    // A payload without an integer is recorded as -1, which matches neither 0 (closed) nor 1
    // (open).
    void OnCurtain(DvSender, const DvPayload& e) { curtain.push_back(e.ValueOr<std::int32_t>(-1)); }

    std::filesystem::path folder;
    engine::Runtime rt;
    GameMaster* master = nullptr;
    DvPosterScanBehaviour* scan = nullptr;
    engine::GameObject* poster = nullptr;
    std::vector<std::string> listCID{"VXR_BLAZE", "VXR_TORQUE", "VXR_GALE"};
    std::vector<std::string> windows;
    std::vector<int> curtain;
};

TEST_F(PosterScan, BuildsTheConsoleOnceTheCameraRunsAndShowsOneCharacterPerFind) {
    Enter();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows[0].find("Supervisi orangtua juga"), std::string::npos) << "one word in this scene's message";
    EXPECT_FALSE(scan->objectsContainer->activeSelf());
    Show();
    EXPECT_TRUE(Shown().empty()) << "a find before the content is built shows nothing";

    Post(DvMessageCenter::AR_CAMERA_READY);
    // Together with the frame inside Post, two frames pass between the camera's notice and the
    // check that the content is built.
    Frames(1);
    EXPECT_TRUE(scan->init);
    EXPECT_EQ(curtain, std::vector<int>{1});
    EXPECT_TRUE(rt.log().Contains("spawn object"));
    EXPECT_TRUE(rt.log().Contains("spawn VXR_GALE"));
    ASSERT_NE(scan->vexorContainer, nullptr);
    // The template's root is called console; the container the characters stand in is its child,
    // the turntable.
    EXPECT_EQ(scan->vexorContainer->name(), "Turntable");
    EXPECT_EQ(scan->instantiated3D.size(), 3u);
    Post(DvMessageCenter::AR_CAMERA_READY);
    EXPECT_EQ(scan->instantiated3D.size(), 3u) << "built the first time only";

    std::set<std::string> seen;
    // Twelve rounds make a stuck choice visible: with even, independent draws from three
    // characters, the same one twelve times has a chance of 3 * (1/3)^12, about 1 in 177,000.
    for (int i = 0; i < 12; ++i) {
        Show();
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u) << i;
        EXPECT_EQ(shown[0], scan->selectedCID);
        seen.insert(shown[0]);
        EXPECT_EQ(scan->objectsContainer->parent(), poster);
        // The turntable shrunk on the last loss has grown back.
        EXPECT_EQ(scan->vexorContainer->transform().localScale(), (engine::Vec3{1, 1, 1})) << i;
        // Losing the marker must undo everything a find did, since the next round starts from this
        // state: no character shown, turntable at zero scale, container hidden and back under its
        // resting parent.
        Post(DvMessageCenter::AR_TRACKING_LOST);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(scan->vexorContainer->transform().localScale(), (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(scan->objectsContainer->parent(), scan->defaultContainerPos);
        EXPECT_FALSE(scan->objectsContainer->activeSelf());
    }
    EXPECT_GT(seen.size(), 1u) << "each find draws again";
}

TEST_F(PosterScan, AListOfOneAlwaysShowsThatCharacterAndBackLeavesForTheMenu) {
    // Set before Enter, because the scene copies the list while it is being built.
    listCID = {"VXR_TORQUE"};
    Enter();
    Post(DvMessageCenter::AR_CAMERA_READY);
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        Show();
        EXPECT_EQ(Shown(), std::vector<std::string>{"VXR_TORQUE"});
        Post(DvMessageCenter::AR_TRACKING_LOST);
    }
    Post(DvMessageCenter::UIBUTTON_BACK_BUTTON);
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    EXPECT_EQ(curtain.back(), 0);
    // 50 frames are about 0.83 s, time enough for the curtain to close before the loading scene
    // takes over.
    Frames(50);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

}  // namespace
}  // namespace vexor::testing
