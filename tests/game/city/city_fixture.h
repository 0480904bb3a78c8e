/*
 * Brings up a runtime with its services, starts a game master through a small start-up scene, and
 * offers a walkable city for tests to enter. SetUp fills the master's tables and begins recording,
 * EnterCity then builds the level and spawns the player by message, and Frames or Seconds move
 * time on. Notifications pass through one process-wide centre, which is why it is reset before and
 * after a test. Recorders keep the posts, and Posts and Count read them back. A test that wants
 * another crowd size must set crowdSlots before EnterCity.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animation_library.h"
#include "engine/assets/asset.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/render/render_components.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/city/player_main_game_behaviour.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"
#include "game/progress/save_data_manager.h"

namespace vexor::testing {

/// A small city: a ground slab and a few static boxes (the navmesh is built from them), the player root and the
/// enemy manager, a game master with a robot, a power-up character and an enemy in its table, and the city's
/// animators from content. Records the posts a test asks for.
class CityFixture : public ::testing::Test {
protected:
    static constexpr const char* kRobot = "VXR_TEST_A";
    static constexpr const char* kEnemy = "ENY_TEST";

    // The order matters: services come before the scenes that use them, the master exists before
    // its tables are filled, and recording begins last, so posts made during start-up are not
    // counted. A fatal assert in here makes gtest skip the test body.
    void SetUp() override {
        // The test name and process id keep test processes running side by side out of each
        // other's files. Removing the folder first clears what an aborted run with the same id may
        // have left.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-city-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        // The variable only has to exist; even an empty value turns the echo on.
        rt.log().SetEcho(std::getenv("CITY_ECHO") != nullptr);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        // A fixed moment keeps results independent of the day on which the tests run.
        calendar.SetNow(engine::DateTime(2026, 12, 25, 10, 0));
        rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), calendar);
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::PhysicsWorld>(rt);
        auto& navigation = rt.AddService<engine::Navigation>(rt);
        // Gives navigation the static colliders as its geometry, so the ground and boxes of
        // BuildCity need no separate mesh.
        engine::AddStaticColliderGeometry(navigation, rt);
        auto& library = rt.AddService<engine::AnimationLibrary>();
        for (const auto& [key, file] : {std::pair{"CityRobotAnimator", "city_robot_animator.json"},
                                        std::pair{"CityCarAnimator", "city_car_animator.json"},
                                        std::pair{"CityEnemyAnimator", "city_enemy_animator.json"}}) {
            // A file that cannot be opened raises no exception here and leaves the text empty, so
            // the assert below prints the file name along with the loader's error.
            std::ifstream in(std::filesystem::path(VEXOR_CONTENT_DIR) / "animation" / file);
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            ASSERT_TRUE(library.LoadController(key, text.str(), &error)) << file << ": " << error;
        }
        auto& factories = rt.AddService<engine::ComponentFactories>();
        engine::RegisterAnimationComponents(factories);
        engine::RegisterRenderComponents(factories);
        engine::RegisterPhysicsComponents(factories);
        engine::RegisterModelTemplate(rt);
        rt.RegisterTemplate("CharacterModel", [](engine::Runtime& r) {
            engine::GameObject* root = r.CreateGameObject("CharacterModel");
            r.CreateGameObject("Body", root);
            return root;
        });
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            // The save manager is created first, so the game master can be given its pointer
            // before another frame runs.
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        // Captures the fixture because BuildCity stores the player and enemy manager in its
        // fields. Registering builds nothing yet; EnterCity loads the scene.
        rt.RegisterScene("CityTest", 7, [this](engine::Runtime& r) { BuildCity(r); });
        rt.LoadScene("StartUp_Scene");
        // The instance is read only after a few frames, when the start-up scene has been built and
        // the player data should be there.
        Frames(4);
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->playerData);
        AddCharacter(kRobot, "Tester", 1, 400, 40, 320, "", 10);
        AddCharacter("VXR_TEST_COMBINED", "Joined", 2, 600, 60, 400);
        AddCharacter("CHR_SHIELD", "Shield", 5, 0, 0, 0, "PWR_DEF_10_HP_20");
        AddCharacter(kEnemy, "Grunt", 3, 60, 10, 450);
        // Both tables hold zero at indexes 0 and 1, and from index 2 on the player's value is
        // twice the enemy's: index 5 gives 8 and 4.
        master->playerStatMultiplier = {0, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
        master->enemyStatMultiplier = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        master->selectedCID = kRobot;
        master->playerData->kivetsDatas.Add(kRobot);
        master->playerData->VexorSetLV(kRobot, 1);
        // Puts a model under both robot ids in the table of loaded objects, naming the
        // "CharacterModel" template registered above. The enemy gets no entry here.
        for (const char* cid : {kRobot, "VXR_TEST_COMBINED"})
            master->loadedObjects[cid] = engine::Asset::Of<engine::ObjectTemplate>(
                "template",
                std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"CharacterModel", ""}));
        // A name has to be recorded before Posts or Count may ask for it. A test needing others
        // adds its own Record calls.
        Record(DvMessageCenter::HACKNSLASH_PLAYER_READY);
        Record(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DEAD);
        Record(DvMessageCenter::HACKNSLASH_PLAYER_TRANSFORM_FINISHED);
        Record(DvMessageCenter::HACKNSLASH_AISTATE_CROWD_POS);
        Record(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_DELTA_HP);
        Record(DvMessageCenter::HACKNSLASH_PLAYER_WARP);
        Record(DvMessageCenter::HACKNSLASH_BATTLE_ENEMY_DIED);
        Record(DvMessageCenter::HACKNSLASH_BATTLE_PLAYER_GOT_HIT);
        Record(DvMessageCenter::HACKNSLASH_BROADCAST_NEARENEMY_COUNT);
    }
    // Runs while the recorders and the runtime still exist. The notification centre outlives both
    // and was given raw pointers to them, so it has to let go first.
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    /// A city model written by tools/make_city_models.py, as the registry holds it.
    static engine::ObjectTemplate CityModel(const std::string& cid) {
        std::ifstream in(std::filesystem::path(VEXOR_CONTENT_DIR) / "models" / "city" / (cid + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        return engine::ObjectTemplate{"Model", text.str()};
    }

    // Needs `master`, so it works only once the start-up scene has run. An id already in the table
    // is overwritten, and fields not set here keep their CharacterData defaults.
    void AddCharacter(std::string cid, std::string name, int type, int hp, int atk, int def, std::string func = {},
                      float carSpeed = 0) {
        CharacterData data;
        data.charCID = cid;
        data.charName = std::move(name);
        data.charType = type;
        data.charHP = hp;
        data.charATK = atk;
        data.charDEF = def;
        data.charFUNC = std::move(func);
        data.charR_SPD = carSpeed;
        master->characterDatas[cid] = std::move(data);
    }

    /// The level: a 60 x 60 slab, three boxes, the navmesh built from them, the player root, the enemy manager.
    void BuildCity(engine::Runtime& r) {
        engine::GameObject* ground = r.CreateGameObject("Ground");
        // With a height of 1 and its centre at -0.5, the slab has its top face at y = 0, the
        // walking level.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        // Centres at y = 1 with a height of 2 stand the boxes on the slab. The first covers x and
        // z from 6.5 to 9.5.
        const engine::Vec3 boxes[] = {{8, 1, 8}, {-10, 1, 4}, {4, 1, -12}};
        for (const auto& at : boxes) {
            engine::GameObject* box = r.CreateGameObject("Box");
            box->transform().SetPosition(at);
            box->AddComponent<engine::BoxCollider>()->SetSize({3, 2, 3});
        }
        engine::GameObject* nav = r.CreateGameObject("NavMesh");
        auto* surface = nav->AddComponent<engine::NavMeshSurface>();
        surface->settings.agentRadius = 0.5f;
        surface->settings.cellSize = 0.25f;
        engine::GameObject* root = r.CreateGameObject("Player");
        playerMain = root->AddComponent<PlayerMainGameBehaviour>();
        engine::GameObject* enemies = r.CreateGameObject("Enemies");
        manager = enemies->AddComponent<EnemyManagerBehaviour>();
        manager->maxCrowd = crowdSlots;
        manager->offsetPos.clear();
        for (int i = 0; i < crowdSlots; ++i) {
            // Spreads the slots evenly on a circle of radius 1.6. Four slots give (1.6, 0), (0,
            // 1.6), (-1.6, 0) and (0, -1.6) in x and z; a single slot lies at (1.6, 0).
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(crowdSlots);
            manager->offsetPos.push_back({1.6f * std::cos(angle), 0, 1.6f * std::sin(angle)});
        }
    }

    /// Loads the city and spawns the player at `at`; steps until it is ready.
    void EnterCity(engine::Vec3 at = {0, 0.1f, 0}) {
        rt.LoadScene("CityTest");
        Frames(2);
        ASSERT_NE(playerMain, nullptr);
        Post(DvMessageCenter::HACKNSLASH_PLAYER_SETUP, DvPayload(at));
        Frames(2);
        // Posts add up over the whole test, so exactly one READY holds for the first entry only.
        ASSERT_EQ(Count(DvMessageCenter::HACKNSLASH_PLAYER_READY), 1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number loses none:
    // 0.24 s is 14.4 frames and runs 14.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    void Post(const DvName& name, const DvPayload& e = {}) {
        DvNotificationCenter::instance().PostNotification(name, nullptr, e);
    }
    /// Keeps the payloads of one notification's posts.
    struct Recorder {
        std::vector<DvPayload> posts;
        void On(DvSender, const DvPayload& e) { posts.push_back(e); }
    };
    // Call it once per name. The centre gets the raw address of the recorder held in the map, and
    // that recorder must stay in place until TearDown.
    void Record(const DvName& name) {
        auto& recorder = recorders[name];
        recorder = std::make_unique<Recorder>();
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&Recorder::On>(recorder.get()), name);
    }
    // An unrecorded name throws from `at`, so a forgotten Record call does not pass for zero
    // posts.
    const std::vector<DvPayload>& Posts(const DvName& name) { return recorders.at(name)->posts; }
    int Count(const DvName& name) { return static_cast<int>(Posts(name).size()); }

    engine::Runtime rt;
    std::filesystem::path folder;
    GameMaster* master = nullptr;
    PlayerMainGameBehaviour* playerMain = nullptr;
    EnemyManagerBehaviour* manager = nullptr;
    // Read while the scene is being built; a later change has no effect on the crowd.
    int crowdSlots = 1;
    std::map<DvName, std::unique_ptr<Recorder>> recorders;
};

}  // namespace vexor::testing
