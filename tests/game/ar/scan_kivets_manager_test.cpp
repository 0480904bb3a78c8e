/*
 * Checks what a scanned marker does to the player's progress and to the scene, for robots,
 * villains and human characters, and where the back button leads. Most tests use a small
 * hand-built scene and post the tracker's notifications themselves through Show and Hide; the last
 * two load the real scene and push camera pictures, so recognition from a target database runs as
 * well. SetUp brings up a game master with the shipped character table before either scene loads.
 * Results are read from player data, the saved record, scene objects and the message texts
 * gathered by observers.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/ar/ar_session.h"
#include "engine/ar/synthetic_view.h"
#include "engine/ar/target_database.h"
#include "engine/assets/asset.h"
#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_query.h"
#include "game/ar/scan_kivets_manager.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_data_so.h"
#include "game/core/game_master.h"
#include "game/core/information_window_data.h"
#include "game/progress/character_list.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/scan_kivets_scene.h"

namespace vexor::testing {
namespace {

/// A game master with the shipped character table and pose models, and a scan scene whose markers the test shows
/// and hides by posting what the tracker posts.
class ScanKivets : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-scan-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        // Saves from an earlier run with the same process id would make a robot look already
        // unlocked.
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        // Added before the start-up scene loads, so nothing posted from then on is missed.
        bus.AddObserver(DvHandler::Of<&ScanKivets::OnWindow>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
        bus.AddObserver(DvHandler::Of<&ScanKivets::OnCurtain>(this), DvMessageCenter::ENCLOSURE_STATE_UPDATE);
        bus.AddObserver(DvHandler::Of<&ScanKivets::OnTargetMessage>(this), DvMessageCenter::AR_TARGET_MESSAGE);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        calendar = &rt.AddService<engine::Calendar>(rt.clock());
        // Refills depend on the date, so the day is fixed here and moved by the tests instead of
        // following the machine's clock.
        calendar->SetNow(engine::DateTime(2026, 12, 22, 10, 0));
        rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), *calendar);
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        // The hand-built scene has bare markers and no camera; ScanKivets_Built is the game's own
        // scene, for the tests that push pictures.
        rt.RegisterScene("ScanKivets_Scene", 4, [this](engine::Runtime& r) { BuildScene(r); });
        rt.RegisterScene("ScanKivets_Built", 5, BuildScanKivetsScene);
        rt.RegisterTemplate("PoseModel", [](engine::Runtime& r) { return r.CreateGameObject("pose"); });
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        std::string error;
        // The shipped table is parsed against the built-in character ids, so a table that does not
        // parse stops the tests here with its reason.
        auto data = GameDataSO::FromJson(GameDataSO::ShippedJson(), CharacterList::Builtin().ids(), &error);
        ASSERT_TRUE(data) << error;
        // Pose keys use the character's own id. That matters for a marker such as BOS_MORDAK,
        // whose pose is listed under BOS_MORDAK_A.
        for (const CharacterData& c : data->characterDatas) {
            master->characterDatas[c.charCID] = c;
            master->loadedObjects[c.charCID + "_POSE"] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"PoseModel", ""}));
        }
        // The one character shown as a flat picture needs a texture: 2 x 2 pixels of 4 bytes, 16
        // in all.
        master->loadedObjects["POWER_CHR_UNIT_B"] = engine::Asset::Of<engine::Texture>(
            "texture", std::make_shared<const engine::Texture>(
                           engine::Texture{"POWER_CHR_UNIT_B", 2, 2, std::vector<std::uint8_t>(16, 255)}));
    }
    void TearDown() override {
        // The handlers and the log belong to this fixture, so the shared center must let go of
        // them before it is destroyed.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    void BuildScene(engine::Runtime& r) {
        engine::GameObject* root = r.CreateGameObject("DefaultContainer");
        engine::GameObject* objects = r.CreateGameObject("Objects", root);
        engine::GameObject* vexors = r.CreateGameObject("VexorContainer", objects);
        engine::GameObject* image = r.CreateGameObject("Image2D", objects);
        engine::GameObject* effect2D = r.CreateGameObject("Effect2D", objects);
        engine::GameObject* effect3D = r.CreateGameObject("Effect3D", objects);
        // The container and both kinds of display start hidden, as they are between scans. The
        // pose container stays active itself and is hidden through its parent.
        for (engine::GameObject* o : {objects, image, effect2D, effect3D})
            o->SetActive(false);
        // Overwrites the entries on each load, so the map never keeps pointers to a previous
        // scene's markers.
        for (const char* id : {"VXR_BLAZE", "VXR_TORQUE", "BOS_MORDAK", "CHR_UNIT_B", "BOS_KRAGG"})
            markers[id] = r.CreateGameObject(id);
        manager = r.CreateGameObject("ScanKivetsManager")->AddComponent<ScanKivetsManager>();
        manager->defaultContainerPos = root;
        manager->objectsContainer = objects;
        manager->vexorContainer = vexors;
        manager->image2DRenderer = image->AddComponent<engine::SpriteRenderer>();
        manager->effect2D = effect2D;
        manager->effect3D = effect3D;
    }

    void EnterScan() {
        rt.LoadScene("ScanKivets_Scene");
        Frames(2);
        // Drops the safety message shown on entry, so an empty list later means that the scan
        // itself said nothing.
        windows.clear();
    }
    // The payload is the marker object, which tells the manager what was found and where to attach
    // the display. An unknown id throws from at() instead of creating an empty entry.
    void Show(const std::string& id) {
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::AR_TRACKING_FOUND, this,
                                                          DvPayload::Ref(markers.at(id)->shared_from_this()));
        Frames(1);
    }
    // A loss carries no payload: the manager has to know by itself what it was showing.
    void Hide() {
        DvNotificationCenter::instance().PostNotification(DvMessageCenter::AR_TRACKING_LOST, this);
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    /// The scan scenes' camera, fed frame by frame by the test.
    engine::ar::InjectedCameraSource& AddCamera() {
        auto source = std::make_unique<engine::ar::InjectedCameraSource>(cameraClock);
        // Taken before the move, because the session then owns the source. The reference is valid
        // while the runtime keeps the session.
        engine::ar::InjectedCameraSource& camera = *source;
        rt.AddService<engine::ar::ArSession>(std::move(source));
        return camera;
    }
    /// The room the camera sees, and the room with `card` held up in it.
    static engine::ar::CameraFrame Room() { return engine::ar::GenerateBackground(8, 640, 480); }
    static engine::ar::CameraFrame Holding(const engine::ar::CameraFrame& card) {
        using namespace engine::ar;
        // Cards are 420 x 600, and their height-to-width ratio goes into the corner calculation so
        // that the drawn card keeps its shape.
        return RenderView(card, ViewCorners(640, 480, 600.f / 420.f, 0.6f, 20, 25, {330, 250}), Room());
    }
    /// A generated card, and the bytes of a target database file of such cards, by id and pattern seed.
    static engine::ar::CameraFrame Card(const std::string& id, std::uint32_t seed) {
        // Tests rely on the same id and seed giving the same picture: the card held to the camera
        // must match the one in the database.
        return engine::ar::GeneratePatternPicture(seed, 420, 600, id);
    }
    // Saves a real database and returns its bytes instead of its path, so a test can shorten or
    // damage them before they reach the place the scene reads.
    std::string DatabaseOf(const std::vector<std::pair<std::string, std::uint32_t>>& cards) {
        engine::ar::TargetDatabase db;
        std::string error;
        for (const auto& [id, seed] : cards)
            EXPECT_TRUE(db.AddPicture(id, Card(id, seed), error)) << error;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(db.Save((folder / "made.vxt").string(), error)) << error;
        std::ifstream in(folder / "made.vxt", std::ios::binary);
        // A default-constructed stream iterator marks the end of input, so this reads the whole
        // file.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /// A target database file the scan scenes find among the loaded content, as the loading scene leaves it.
    std::string LoadedDatabase() {
        // Creates the folder and the registry entry but not the file; the caller has to write its
        // content to the returned path before loading the scene.
        const std::filesystem::path file = folder / "private" / "asset_cache" / "kivets.bin";
        std::filesystem::create_directories(file.parent_path());
        master->loadedObjects[kKivetTargetDatabase] = engine::Asset::Of<engine::BinaryFile>(
            "binary", std::make_shared<const engine::BinaryFile>(
                          engine::BinaryFile{kKivetTargetDatabase, engine::ar::kTargetDatabaseType, file.string()}));
        return file.string();
    }
    std::string LastWindow() const { return windows.empty() ? "" : windows.back(); }
    // Goes through the save manager and converts the record it returns, instead of looking at the
    // game master's live player data, so a change that was not saved can be noticed.
    PlayerData Saved() {
        auto record = master->saveManager->LoadOrCreateData();
        EXPECT_TRUE(record);
        return PlayerDataFromSave(*record, nullptr);
    }
    engine::GameObject* Pose(const std::string& id) {
        // Null covers both a pose that was not made and one whose object is gone, as the map holds
        // weak references.
        auto it = manager->instantiated3D.find(id);
        return it == manager->instantiated3D.end() ? nullptr : it->second.lock().get();
    }

    void OnWindow(DvSender, const DvPayload& e) {
        if (const auto* w = e.GetRecord<InformationWindowData>()) {
            // Checked for each message, in each test that causes one: plain text with a close
            // button, no question, no character picture and no button panel.
            EXPECT_EQ(w->questionID, 0);
            EXPECT_EQ(w->charImage, 0);
            EXPECT_FALSE(w->showButtonPanel);
            EXPECT_TRUE(w->closeBut);
            windows.push_back(w->informationText);
        }
    }
    void OnCurtain(DvSender, const DvPayload& e) { curtain.push_back(e.ValueOr<std::int32_t>(-1)); }
    // A payload without text is recorded as an empty string, so it still counts as a message.
    void OnTargetMessage(DvSender, const DvPayload& e) { targetMessages.push_back(e.ValueOr<std::string>("")); }

    std::filesystem::path folder;
    engine::ManualClock cameraClock;  // outlives the runtime, whose camera reads it
    engine::Runtime rt;
    engine::Calendar* calendar = nullptr;
    GameMaster* master = nullptr;
    ScanKivetsManager* manager = nullptr;
    std::map<std::string, engine::GameObject*> markers;
    std::vector<std::string> windows;
    std::vector<int> curtain;
    std::vector<std::string> targetMessages;
};

// The name as the messages show it, with its colour and size tags, for comparing whole texts.
const std::string kBlaze = "<color=#67DDFF><size=+10>Blaze Runner</size></color>";

TEST_F(ScanKivets, TheSafetyMessageComesFirstAndTheCameraOpensTheCurtain) {
    rt.LoadScene("ScanKivets_Scene");
    Frames(2);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], ScanKivetsManager::kSafetyMessage);
    EXPECT_NE(windows[0].find("Supervisi orang tua juga"), std::string::npos);
    EXPECT_TRUE(targetMessages.empty()) << "no Kivet asked for, no hint";
    // No frame runs between the post and the check, so the curtain must open within the
    // notification itself.
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::AR_CAMERA_READY, this);
    EXPECT_EQ(curtain, std::vector<int>{1});
}

TEST_F(ScanKivets, FirstScanUnlocksThenRefillsOnceADay) {
    EnterScan();
    // Fatal, since the rest of the test means nothing if the robot is unlocked from the start.
    ASSERT_FALSE(master->playerData->VexorGetUnlocked("VXR_BLAZE"));
    Show("VXR_BLAZE");
    EXPECT_EQ(LastWindow(), "Kamu berhasil mendapatkan Kivets \n" + kBlaze);
    EXPECT_TRUE(master->playerData->VexorGetUnlocked("VXR_BLAZE"));
    // Unlocking also fills both energy stores to 3.
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_BLAZE"), 3);
    EXPECT_EQ(master->playerData->VexorGetGymEnergy("VXR_BLAZE"), 3);
    EXPECT_TRUE(Saved().VexorGetUnlocked("VXR_BLAZE")) << "saved at once";
    // The robot's pose stands on the card.
    ASSERT_NE(Pose("VXR_BLAZE"), nullptr);
    EXPECT_TRUE(Pose("VXR_BLAZE")->activeInHierarchy());
    // The whole container moves under the marker, so pose and effect follow the card.
    EXPECT_EQ(manager->objectsContainer->parent(), markers["VXR_BLAZE"]);
    EXPECT_TRUE(manager->effect3D->activeInHierarchy());
    EXPECT_TRUE(manager->objectIs3D);

    Hide();
    // A loss hides the pose and keeps it for the next find.
    EXPECT_FALSE(Pose("VXR_BLAZE")->activeSelf());
    EXPECT_FALSE(manager->effect3D->activeSelf());
    EXPECT_EQ(manager->objectsContainer->parent(), manager->defaultContainerPos);
    EXPECT_FALSE(manager->objectsContainer->activeSelf());

    // Lowered by hand, as a refill from 3 to 3 could not be told from no refill.
    master->playerData->VexorSetEnergy("VXR_BLAZE", 1);
    engine::GameObject* cached = Pose("VXR_BLAZE");
    Show("VXR_BLAZE");
    EXPECT_EQ(LastWindow(), "Hari ini kamu sudah mengisi energy \n" + kBlaze + " \n \nIsilah kembali esok hari!");
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_BLAZE"), 1) << "a second scan the same day changes nothing";
    EXPECT_EQ(Pose("VXR_BLAZE"), cached) << "the pose is made once per scene";
    Hide();

    // 08:00 the next day is only 22 hours after the first scan at 10:00. It must refill all the
    // same, so the rule is one per calendar date and not one per 24 hours.
    calendar->SetNow(engine::DateTime(2026, 12, 23, 8, 0));
    Show("VXR_BLAZE");
    EXPECT_EQ(LastWindow(), "Kamu berhasil mengisi energy \n" + kBlaze);
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_BLAZE"), 3);
    // Compares dates only, because the time of day moves on with the frames.
    EXPECT_EQ(Saved().VexorGetLastScan("VXR_BLAZE").Date(), engine::DateTime(2026, 12, 23, 0, 0));
    Hide();
    master->playerData->VexorSetEnergy("VXR_BLAZE", 2);
    // A refill uses up the day as well: the second scan on the 23rd leaves the energy at 2.
    Show("VXR_BLAZE");
    EXPECT_NE(LastWindow().find("Hari ini kamu sudah mengisi energy"), std::string::npos);
    EXPECT_EQ(master->playerData->VexorGetEnergy("VXR_BLAZE"), 2);
}

TEST_F(ScanKivets, VillainsAndHumanCharactersShowTheirOwnWay) {
    EnterScan();
    Show("BOS_MORDAK");
    EXPECT_EQ(LastWindow(), "Kamu berhasil mendapatkan Kivets \n<color=#67DDFF><size=+10>Mordak Vane</size></color>");
    EXPECT_TRUE(master->playerData->VexorGetUnlocked("BOS_MORDAK")) << "the progress record is the marker's";
    ASSERT_NE(Pose("BOS_MORDAK"), nullptr);
    // The template names its object pose; the manager renames it after its registry key, which
    // shows that the character's key was used and not the marker's.
    EXPECT_EQ(Pose("BOS_MORDAK")->name(), "BOS_MORDAK_A_POSE");
    Hide();
    // Scanned again: its type (BOS_MORDAK_A) is of kind 4, so nothing changes and no message shows, yet the pose does.
    windows.clear();
    // Set to 1 so that an unwanted refill would be seen.
    master->playerData->VexorSetEnergy("BOS_MORDAK", 1);
    Show("BOS_MORDAK");
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(master->playerData->VexorGetEnergy("BOS_MORDAK"), 1);
    EXPECT_TRUE(Pose("BOS_MORDAK")->activeInHierarchy());
    Hide();

    Show("CHR_UNIT_B");
    // The flat picture's key is POWER_ plus the character id, matching the texture registered in
    // SetUp.
    EXPECT_EQ(manager->image2DRenderer->spriteKey, "POWER_CHR_UNIT_B");
    EXPECT_TRUE(manager->image2DRenderer->gameObject().activeInHierarchy());
    EXPECT_TRUE(manager->effect2D->activeInHierarchy());
    EXPECT_FALSE(manager->objectIs3D);
    // A character shown as a picture must not get an entry among the poses.
    EXPECT_EQ(manager->instantiated3D.count("CHR_UNIT_B"), 0u);
    Hide();
    EXPECT_FALSE(manager->image2DRenderer->gameObject().activeSelf());
    EXPECT_FALSE(manager->effect2D->activeSelf());
}

TEST_F(ScanKivets, ABuildingAsksForOneKivetAndBackReturnsToTheCity) {
    // All three values are set before the scene loads, since the hint for the wanted Kivet goes
    // out on entry and the back button uses the previous scene.
    master->coreMapStatus.hasVisitCoreMap = true;
    master->selectedScanCID = "VXR_TORQUE";
    master->prevSceneName = "VexorCoreGame_Level2";
    EnterScan();
    const CharacterData* torque = master->GetCharData("VXR_TORQUE");
    ASSERT_NE(torque, nullptr);
    // The name comes from the character table, so the check holds if the shipped name changes.
    EXPECT_EQ(targetMessages, std::vector<std::string>{"Scan Kivets\n<color=#67DDFF><size=+10>" + torque->charName +
                                                       "</size></color>"});
    Show("VXR_BLAZE");
    // While one Kivet is asked for, other markers neither unlock nor show a message.
    EXPECT_FALSE(master->playerData->VexorGetUnlocked("VXR_BLAZE")) << "another Kivet is ignored";
    EXPECT_TRUE(windows.empty());
    Hide();
    Show("VXR_TORQUE");
    EXPECT_TRUE(master->playerData->VexorGetUnlocked("VXR_TORQUE"));

    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_BACK_BUTTON, this);
    EXPECT_EQ(master->nextSceneName, "VexorCoreGame_Level2");
    EXPECT_EQ(curtain.back(), 0);
    // 30 frames are 0.5 s, too early for the change of scene; the 20 after them bring it to about
    // 0.83 s.
    Frames(30);
    EXPECT_NE(rt.activeScene().name, "Loading_Scene") << "the curtain closes first";
    Frames(20);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    // Kept because the city run continues, in contrast to leaving for the menu, which clears it.
    EXPECT_EQ(master->selectedScanCID, "VXR_TORQUE") << "still asked for while the city run goes on";
}

TEST_F(ScanKivets, LeavingForTheMenuForgetsTheKivetABuildingAskedFor) {
    // A city run asked for a Kivet and ended; the scan opened later from the menu shows no stale hint.
    master->selectedScanCID = "VXR_TORQUE";
    // Only the wanted id is left over here, without the visit flag, so this entry counts as coming
    // from the menu and back leads there.
    EnterScan();
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_BACK_BUTTON, this);
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    EXPECT_EQ(master->selectedScanCID, "");
    Frames(50);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
    // Only hints from the second entry are to be counted.
    targetMessages.clear();
    EnterScan();
    EXPECT_TRUE(targetMessages.empty());
}

TEST_F(ScanKivets, ACardHeldToTheCameraUnlocksItsRobot) {
    // The content's Kivet database, loaded with the scene's assets, holds two cards; the camera sees the room, then
    // one of them.
    using namespace engine::ar;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene opens it.
    std::ofstream(LoadedDatabase(), std::ios::binary) << DatabaseOf({{"VXR_BLAZE", 31}, {"VXR_TORQUE", 32}});
    InjectedCameraSource& camera = AddCamera();

    rt.LoadScene("ScanKivets_Built");
    Frames(2);
    // Loading the scene is not enough to open the curtain; the first camera picture does it.
    EXPECT_TRUE(curtain.empty()) << "closed until the camera shows its picture";
    camera.Push(Room());
    Frames(1);
    EXPECT_EQ(curtain, std::vector<int>{1});
    // The same id and seed as in the database, now tilted into the room picture. One frame is
    // enough to recognise it and unlock the robot.
    camera.Push(Holding(Card("VXR_BLAZE", 31)));
    Frames(1);
    EXPECT_TRUE(master->playerData->VexorGetUnlocked("VXR_BLAZE"));
    // The second card in the database shows that the right entry was matched and not simply the
    // first or all of them.
    EXPECT_FALSE(master->playerData->VexorGetUnlocked("VXR_TORQUE"));
    EXPECT_EQ(LastWindow(), "Kamu berhasil mendapatkan Kivets \n" + kBlaze);
    ASSERT_TRUE(engine::UIQuery::Press(rt, "Canvas/Kembali"));
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
}

TEST_F(ScanKivets, ADamagedOrMissingDatabaseLeavesTheCameraOnWithNothingRecognised) {
    using namespace engine::ar;
    // Starts from a valid database, so in each case the only difference is the damage done to it.
    const std::string bytes = DatabaseOf({{"VXR_BLAZE", 31}});
    // The three cases differ in the reason logged: two-thirds of the bytes end too early, a
    // changed beginning is not taken for a database at all, and an absent entry is reported by its
    // name.
    const struct {
        const char* what;
        std::string content;  ///< The loaded database file; empty: the content has none.
        const char* logged;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() * 2 / 3), "is not a valid target database (it ends early"},
        {"damaged", std::string(bytes).replace(0, 5, "JUNK!"), "is not a valid target database (no target database"},
        {"not loaded", "", "the loaded content has no target database \"KivetTargets\""},
    };
    // Added once: the session is a service of the runtime, so it outlives the three scene loads
    // below.
    InjectedCameraSource& camera = AddCamera();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.content.empty()) {
            std::ofstream(LoadedDatabase(), std::ios::binary | std::ios::trunc) << c.content;
        } else {
            // Removes the entry the earlier cases registered, or the scene would load their file
            // again.
            master->loadedObjects.erase(kKivetTargetDatabase);
        }
        // Cleared for each case, so that the single opening expected below belongs to this load.
        curtain.clear();
        rt.LoadScene("ScanKivets_Built");
        Frames(2);
        // The log keeps growing over the cases, which works because each expected text is
        // different and cannot be met by an earlier one.
        EXPECT_TRUE(rt.log().Contains(c.logged)) << c.what;
        camera.Push(Room());
        Frames(1);
        EXPECT_EQ(curtain, std::vector<int>{1}) << "the camera's picture shows as usual";
        // The card that unlocks its robot with an intact database must do nothing here, even with
        // an extra frame.
        camera.Push(Holding(Card("VXR_BLAZE", 31)));
        Frames(2);
        EXPECT_FALSE(master->playerData->VexorGetUnlocked("VXR_BLAZE"));
    }
}

}  // namespace
}  // namespace vexor::testing
