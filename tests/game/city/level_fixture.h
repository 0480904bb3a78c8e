/*
 * Runs the city level controller and building manager on an engine runtime, with recorders in the
 * places of the enemy manager and the result panel. SetUp starts GameMaster through its start-up
 * scene, fills it with fixed characters, templates and tables, and then listens on the
 * notification bus for a list of names. Enter loads a level scene, whose builder points the
 * fixture at the new components, and posts the start of play. From there a test drives the level
 * with Post and Wait and reads the recorded calls, the recorded posts or GameMaster's state. No
 * player is built here, so tests post the player's notifications themselves.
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
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/ui/tween.h"
#include "game/city/building_manager_behaviour.h"
#include "game/city/city_templates.h"
#include "game/city/game_result_panel_base.h"
#include "game/city/i_enemy_manager.h"
#include "game/city/vexor_core_game_behaviour.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/core/information_window_data.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"

namespace vexor::testing {

/// Records what the level asks of the enemy manager.
class RecordingEnemyManager : public engine::Component, public IEnemyManager {
public:
    void SetupEnemyData(const engine::ObjectTemplate&, const CharacterData& data, int lv, int dmg, int multi) override {
        setups.push_back({data.charCID, lv, dmg, multi});
    }
    void AddEnemyHotSpot(engine::Vec3 position) override { hotspots.push_back(position); }
    void BossSpawn(const engine::ObjectTemplate&, engine::Vec3 pos, const CharacterData& data) override {
        // The two lists grow together: bosses[i] was asked for at bossPositions[i]. A boss with
        // two forms gives two entries.
        bosses.push_back(data.charCID);
        bossPositions.push_back(pos);
    }
    struct Setup {
        std::string cid;
        int lv, dmg, multi;
    };
    std::vector<Setup> setups;
    std::vector<engine::Vec3> hotspots;
    std::vector<std::string> bosses;
    std::vector<engine::Vec3> bossPositions;
};

/// Records the level's calls to its result panel.
class RecordingResultPanel : public GameResultPanelBase {
public:
    struct Call {
        std::string what;
        // The arguments in parameter order, so that a test compares them by position. From a boss
        // result {3, 2550, 2, 637, 0} means 3 stars, score 2550, level 2, experience 637 and
        // slider 0.
        std::vector<int> args;
    };
    void ShowBossResult(int stars, int score, int level, int exp, int slider) override {
        calls.push_back({"boss", {stars, score, level, exp, slider}});
    }
    void ShowFinalResult(int stars, int boss, int game, int calorie, int enemies, int level, int exp,
                         int slider) override {
        calls.push_back({"final", {stars, boss, game, calorie, enemies, level, exp, slider}});
    }
    void CloseBossResult() override { calls.push_back({"close", {}}); }
    std::vector<Call> calls;
};

/// A game master with its save, and a city level scene with the controller, the building manager, a recording
/// enemy manager and result panel; the level's map layout and templates are the test's.
class LevelFixture : public ::testing::Test {
protected:
    static constexpr const char* kRobot = "VXR_UNIT_A";

    void SetUp() override {
        // The test's name and the process id keep test processes that run at the same time out of
        // each other's folder. Leftovers under the same name are removed before use.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-level-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        // The bus is one instance for the whole process, so it is reset before this test's objects
        // arrive. The log it is given belongs to rt and dies with the fixture, which is why
        // TearDown takes the pointer back.
        auto& bus = DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        rt.log().SetEcho(std::getenv("CITY_ECHO") != nullptr);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        calendar.SetNow(engine::DateTime(2026, 12, 25, 10, 0));
        rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), calendar);
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::Tweens>(rt);
        rt.AddService<engine::PhysicsWorld>(rt);
        RegisterCityTemplates(rt);
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("MainMenu_Scene", 3, nullptr);
        // The builder runs on each load of a level scene, so a second Enter gives fresh components
        // and moves enemies, buildings, level and panel to them. A pointer copied out before that
        // still means the earlier scene's object.
        for (const auto& [name, index] : {std::pair{"VexorCoreGame_Level1", 7}, std::pair{"VexorCoreGame_Level2", 8},
                                          std::pair{"VexorMiniGame_Colloseum", 11}})
            rt.RegisterScene(name, index, [this](engine::Runtime& r) { BuildLevel(r); });
        rt.LoadScene("StartUp_Scene");
        Frames(4);
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->playerData);
        // The experience table is indexed by level: a robot at level 1 needs expTreshold[1], 200,
        // to reach level 2. Each of the three tables has eleven entries, index 0 to 10, so the top
        // level 10 still has one.
        master->expTreshold = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};
        master->playerStatMultiplier = {0, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
        master->enemyStatMultiplier = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        master->selectedCID = kRobot;
        master->selectedMap = CoreGameMapType::CITY;
        master->prevSceneName = "MainMenu_Scene";
        master->playerData->VexorSetUnlocked(kRobot, true, engine::DateTime(2026, 12, 25, 9, 0));
        master->playerData->VexorSetLV(kRobot, 1);
        master->playerData->VexorSetEXP(kRobot, 0);
        AddCharacter(kRobot, 40);
        AddCharacter("ENY_DRONE", 10);
        for (const char* boss : {"BOS_GRAX", "BOS_MORDAK_A", "BOS_MORDAK_B"}) {
            AddCharacter(boss, 30);
            AddTemplate(boss);
        }
        AddTemplate("ENY_DRONE");
        for (const auto& [key, name] :
             {std::pair{"Boss Altar City", "BossAltarBuilding"}, std::pair{"Minigame_Altar City", "MiniGameAltarBuilding"},
              std::pair{"Boss Altar Countryside", "BossAltarBuilding"},
              std::pair{"Minigame_Altar Countryside", "MiniGameAltarBuilding"},
              std::pair{"Gym Building", "GymBuilding"}, std::pair{"City Block", "Scenery"},
              std::pair{"Arrow Boss", "GuideArrow"}, std::pair{"Arrow Gym", "GuideArrow"},
              std::pair{"Arrow MiniGame", "GuideArrow"}})
            master->loadedObjects[key] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{name, ""}));
        SetLayout(DefaultLayout());
        // These names are recorded and no others. For a name left out Count gives 0 and Last gives
        // null even when it was posted, so a new check needs its name added here. Observing starts
        // last, which keeps the start-up scene's notifications out of posts.
        for (const DvName* name :
             {&DvMessageCenter::HACKNSLASH_PLAYER_SETUP, &DvMessageCenter::HACKNSLASH_BATTLE_BOSS_END, &DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_ADD,
              &DvMessageCenter::HACKNSLASH_BATTLE_GUIDEARROW_REMOVE, &DvMessageCenter::HACKNSLASH_BROADCAST_CHANGE_LEVEL,
              &DvMessageCenter::HACKNSLASH_BATTLE_BOSS_START, &DvMessageCenter::HACKNSLASH_PLAYER_WARP,
              &DvMessageCenter::GAMEMANAGER_ITEM_HEAL, &DvMessageCenter::GAMEMANAGER_ITEM_ATK,
              &DvMessageCenter::HACKNSLASH_BROADCAST_INTRO_FINISHED, &DvMessageCenter::HACKNSLASH_ENEMY_DESPAWN_ALL,
              &DvMessageCenter::INFOWINDOW_CONTENT_UPDATE, &DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKIN,
              &DvMessageCenter::HACKNSLASH_BUILDING_PLAYER_WALKOUT, &DvMessageCenter::GAMEMANAGER_ITEM_REGISTER,
              &DvMessageCenter::GAMEMANAGER_ITEM_PICKUP, &DvMessageCenter::INFOWINDOW_STATE_UPDATE})
        {
            // The bus is handed the recorder's raw address. Each recorder has its own allocation,
            // so the address holds while the vector grows.
            recorders.push_back(std::make_unique<Recorder>(Recorder{*name, &posts}));
            bus.AddObserver(DvHandler::Of<&Recorder::On>(recorders.back().get()), *name);
        }
    }
    void TearDown() override {
        // Must come before the members are destroyed. posts is declared last and so goes first,
        // ahead of rt; a notification sent while rt takes its objects down could otherwise reach a
        // recorder that writes to a dead vector.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    void AddCharacter(const std::string& cid, int atk) {
        CharacterData data;
        data.charCID = cid;
        data.charName = cid;
        data.charATK = atk;
        master->characterDatas[cid] = data;
    }
    void AddTemplate(const std::string& key) {
        master->loadedObjects[key] = engine::Asset::Of<engine::ObjectTemplate>(
            "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"SpawnPoint", ""}));
    }
    /// Six altar spots (ids 10 to 15), a player and two enemy spawn points, a gym and a block of scenery.
    static std::string DefaultLayout() {
        std::string items = R"({"objectName":"PlayerSpawn","position":[1,0,2]},)"
                            R"({"objectName":"EnemySpawn","position":[20,0,0]},)"
                            R"({"objectName":"EnemySpawn","position":[-20,0,0]},)"
                            R"({"templateKey":"Gym Building","objectName":"GymBuilding","position":[90,0,0],"objectID":4},)"
                            R"({"templateKey":"City Block","objectName":"City Block","position":[40,0,40],"objectID":100},)"
                            R"({"objectName":"MiniGameAltar","position":[0,0,-90],"objectID":3})";
        // For i = 0 this gives an altar at x = 100 with id 10, the boss spawning at z = 6 and the
        // player at z = -6; i = 5 gives x = 600 and id 15. Each item brings its own leading comma.
        for (int i = 0; i < 6; ++i) {
            const std::string x = std::to_string(100 * (i + 1));
            items += R"(,{"templateKey":"Boss Altar","objectName":"BossAltar","position":[)" + x +
                     R"(,0,0],"bosSpawnPos":[)" + x + R"(,0,6],"playerSpawnPos":[)" + x +
                     R"(,0,-6],"objectID":)" + std::to_string(10 + i) + "}";
        }
        return R"({"stageMap":[)" + items + "]}";
    }
    void SetLayout(const std::string& json) {
        for (const char* scene : {"VexorCoreGame_Level1", "VexorCoreGame_Level2", "VexorMiniGame_Colloseum"})
            master->loadedObjects[std::string(scene) + "_MapData"] = engine::Asset::Of<engine::DataAsset>(
                "data", std::make_shared<const engine::DataAsset>(engine::DataAsset{"MapDataSO", json}));
    }

    void BuildLevel(engine::Runtime& r) {
        engine::GameObject* root = r.CreateGameObject("Level");
        enemies = root->AddComponent<RecordingEnemyManager>();
        buildings = root->AddComponent<BuildingManagerBehaviour>();
        buildings->buildingContainer = r.CreateGameObject("Buildings");
        level = root->AddComponent<VexorCoreGameBehaviour>();
        level->enemyCID = "ENY_DRONE";
        level->isColoseum = r.activeScene().name == "VexorMiniGame_Colloseum" || nextIsColoseum;
        panel = r.CreateGameObject("Results")->AddComponent<RecordingResultPanel>();
        level->resultPanel = panel;
        level->resumeButton = r.CreateGameObject("Resume");
        level->mainMenuButton = r.CreateGameObject("MainMenuButton");
    }
    /// Enters `scene` and starts play: the game data announced, the player reported ready.
    void Enter(const std::string& scene = "VexorCoreGame_Level1") {
        rt.LoadScene(scene);
        // One frame runs before the data is announced, so that the new components exist and have
        // been stepped, and three more before the player reports ready. No cut-scene plays here,
        // so its last mark is called by hand below.
        Frames(1);
        Post(DvMessageCenter::DATA_GAMEDATA_READY);
        Frames(3);
        Post(DvMessageCenter::HACKNSLASH_PLAYER_READY);
        Wait(0.3);
        level->OnIntroFinished();  // the cut-scene's last mark
        Frames(2);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // The fraction of a frame is cut off and one frame added, so the wait does not fall short: 1
    // second is 61 frames, 58.5 seconds are 3511. Frames are stepped while timeScale is 0 too,
    // which lets a test wait for something timed in real time during a pause.
    void Wait(double seconds) { Frames(static_cast<int>(seconds * 60) + 1); }
    void Post(const DvName& name, const DvPayload& e = {}) {
        DvNotificationCenter::instance().PostNotification(name, nullptr, e);
    }
    int Count(const DvName& name) const {
        int n = 0;
        for (const auto& p : posts)
            if (p.name == name) ++n;
        return n;
    }
    // The result points into posts, so it holds until the next recorded notification, which may
    // move the vector. It is null when the name has not been recorded.
    const DvPayload* Last(const DvName& name) const {
        for (auto it = posts.rbegin(); it != posts.rend(); ++it)
            if (it->name == name) return &it->payload;
        return nullptr;
    }
    bool Logged(const std::string& part) {
        for (const auto& line : rt.log().Lines())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }
    /// The text of the last information-window request.
    std::string LastWindowText() const {
        const DvPayload* p = Last(DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
        const auto* data = p ? p->GetRecord<InformationWindowData>() : nullptr;
        return data ? data->informationText : std::string("<none>");
    }
    int LastWindowId() const {
        const DvPayload* p = Last(DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
        const auto* data = p ? p->GetRecord<InformationWindowData>() : nullptr;
        return data ? data->questionID : -1;
    }
    // Converts the save manager's record instead of reading master->playerData, which a test can
    // check separately.
    PlayerData Saved() {
        auto record = master->saveManager->LoadOrCreateData();
        EXPECT_TRUE(record);
        return PlayerDataFromSave(*record, nullptr);
    }

    struct Posted {
        DvName name;
        DvPayload payload;
    };
    // A handler is told the sender and the payload but not the name, so there is one Recorder for
    // each name. They share one list through out, which keeps the posts of different names in
    // order of arrival.
    struct Recorder {
        DvName name;
        std::vector<Posted>* out;
        void On(DvSender, const DvPayload& e) { out->push_back({name, e}); }
    };
    std::vector<std::unique_ptr<Recorder>> recorders;
    engine::Runtime rt;
    std::filesystem::path folder;
    GameMaster* master = nullptr;
    VexorCoreGameBehaviour* level = nullptr;
    BuildingManagerBehaviour* buildings = nullptr;
    RecordingEnemyManager* enemies = nullptr;
    RecordingResultPanel* panel = nullptr;
    // Set before Enter to give a city scene the colosseum's rules; the colosseum scene has them
    // either way.
    bool nextIsColoseum = false;
    std::vector<Posted> posts;
};

}  // namespace vexor::testing
