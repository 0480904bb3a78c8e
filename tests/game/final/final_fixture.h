/*
 * Sets up a complete runtime for tests of the final fight. SetUp adds the services, registers the
 * scenes, loads the start-up scene to get a live GameMaster, and then fills that master's tables
 * and asset registry by hand. EnterArena loads the arena, whose builder sets `manager`, and Boss()
 * and Player() reach the fighters through it, so they need EnterArena first. Frames moves time in
 * fixed steps of 1/60 s, which keeps the timing repeatable. Messages pass through one process-wide
 * notification center, which is why it is reset on both sides of each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation/animation_library.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/input/virtual_axes.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/calendar.h"
#include "engine/platform/data_folders.h"
#include "engine/platform/prefs.h"
#include "engine/platform/screen.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "engine/templates/component_factories.h"
#include "engine/templates/model_template.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_slider.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/final/final_enemy.h"
#include "game/final/final_manager.h"
#include "game/final/final_player_movement.h"
#include "game/progress/save_conversion.h"
#include "game/progress/save_data_manager.h"
#include "game/scenes/final_battle_scene.h"
#include "game/scenes/model_templates.h"

namespace vexor::testing {

// A file that can't be opened yields an empty string and no error here, so the fault shows only
// when a caller uses the text.
inline std::string ReadContent(const std::string& relative) {
    std::ifstream file(std::string(VEXOR_CONTENT_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// A game master with its save, the game's character table for the fighters, and the arena's content (models,
/// the normal enemies' city models and animator, "FinalBattleData" and the arena animations from the content
/// folder) in its registry, as the loading scene leaves them, with the navigation the enemies walk by; the arena scene registered under its own name and build index, and a stand-in loading scene.
/// Records the posts that end or mark the fight.
class FinalFixture : public ::testing::Test {
protected:
    // The same key serves the character table, the model registry, the selection and the save, so
    // the four must agree.
    static constexpr const char* kRobot = "VXR_UNIT_A";

    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's saves and
        // prefs; the test's name does the same for tests within one process.
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-final-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        // The center is a singleton that outlives each fixture, so it is reset before anything
        // here can post.
        bus.Reset();
        bus.SetLog(&rt.log());
        // Echo is on whenever the variable exists, even with an empty value.
        rt.log().SetEcho(std::getenv("FINAL_ECHO") != nullptr);
        rt.AddService<engine::DataFolders>("vexor-test", folder / "packaged").SetPrivateFolder(folder / "private");
        auto& calendar = rt.AddService<engine::Calendar>(rt.clock());
        // A fixed time makes dates repeatable. It lies one hour after the unlock time given to the
        // robot below.
        calendar.SetNow(engine::DateTime(2026, 12, 25, 10, 0));
        rt.AddService<engine::Prefs>(folder / "private" / "prefs.json", rt.log(), calendar);
        rt.AddService<engine::Screen>();
        // The fixed seed makes random draws repeat from run to run.
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::VirtualAxes>();
        events = &rt.AddService<engine::EventSystem>(rt);
        rt.AddService<engine::PhysicsWorld>(rt);
        auto& navigation = rt.AddService<engine::Navigation>(rt);
        engine::AddStaticColliderGeometry(navigation, rt);
        auto& library = rt.AddService<engine::AnimationLibrary>();
        // The master is looked up on each call, not captured, because no GameMaster exists until
        // the start-up scene loads. Without a master, or with an unknown key, the source gives
        // null.
        library.SetControllerSource([](std::string_view key) -> std::shared_ptr<const engine::AnimatorController> {
            const engine::Asset* asset = GameMaster::instance ? GameMaster::instance->GetLoadedObject(key) : nullptr;
            return asset ? asset->Share<engine::AnimatorController>() : nullptr;
        });
        auto& factories = rt.AddService<engine::ComponentFactories>();
        engine::RegisterAnimationComponents(factories);
        engine::RegisterRenderComponents(factories);
        engine::RegisterPhysicsComponents(factories);
        engine::RegisterModelTemplate(rt);
        RegisterModelTemplates(rt);
        rt.RegisterScene("StartUp_Scene", 0, [](engine::Runtime& r) {
            // The save manager is added first so that its pointer can be handed to the master as
            // soon as that one is created.
            engine::GameObject* object = r.CreateGameObject("GameMaster");
            auto* saves = object->AddComponent<SaveDataManager>();
            object->AddComponent<GameMaster>()->saveManager = saves;
        });
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        // The builder runs on each load of the arena, so `manager` follows the newest scene.
        rt.RegisterScene("VexorCoreGame_FinalBattle", 16, [this](engine::Runtime& r) {
            BuildFinalBattleScene(r);
            manager = r.FindObjectOfType<FinalManager>();
        });
        rt.LoadScene("StartUp_Scene");
        // The scene gets a few frames to start before the master and its player data are asserted
        // and used.
        Frames(4);
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->playerData);
        // From index 1 up, entry n holds n - 1: entry 2 is 1 and entry 10 is 9. Entry 0 is 0 too.
        // Both sides get the same table.
        master->playerStatMultiplier = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        master->enemyStatMultiplier = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        CharacterData robot;
        robot.charCID = kRobot;
        robot.charHP = 450;
        robot.charATK = 35;
        robot.charDEF = 120;
        master->characterDatas[kRobot] = robot;
        CharacterData boss;
        boss.charCID = "BOS_APEX";
        boss.charHP = 1800;
        master->characterDatas["BOS_APEX"] = boss;
        master->selectedCID = kRobot;
        master->playerData->VexorSetUnlocked(kRobot, true, engine::DateTime(2026, 12, 25, 9, 0));
        master->playerData->VexorSetLV(kRobot, 1);
        // Each normal enemy gets its stats and its model under one key, so the two can't drift
        // apart. Only hit points and attack differ; the defence is 40 for all three.
        for (auto [cid, hp, atk] : {std::tuple{"ENY_SCRAPPER", 120, 20}, std::tuple{"ENY_HUSK", 160, 24},
                                    std::tuple{"ENY_CRAWLER", 200, 28}}) {
            CharacterData enemy;
            enemy.charCID = cid;
            enemy.charHP = hp;
            enemy.charATK = atk;
            enemy.charDEF = 40;
            master->characterDatas[cid] = enemy;
            master->loadedObjects[cid] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{
                                "Model", ReadContent(std::string("models/city/") + cid + ".json")}));
        }
        for (const char* cid : {kRobot, "BOS_APEX"})
            AddModel(cid);
        SetBattleData(ReadContent("data/final_battle_data.json"));
        // Pairs the registry key with the file's base name. A file that fails to load stops SetUp
        // with its name and the loader's message, and gtest then skips the test body but still
        // runs TearDown.
        for (auto [key, file] : {std::pair{"FinalPlayerAnimator", "final_player_animator"},
                                 std::pair{"FinalBossAnimator", "final_boss_animator"},
                                 std::pair{"CityEnemyAnimator", "city_enemy_animator"},
                                 std::pair{"FinalIntroAnimator", "final_intro_animator"}}) {
            std::string error;
            auto controller = engine::LoadAnimatorController(ReadContent(std::string("animation/") + file + ".json"),
                                                             &error);
            ASSERT_TRUE(controller) << file << ": " << error;
            master->loadedObjects[key] = engine::Asset::Of<engine::AnimatorController>("data", controller);
        }
        // Observing starts last, so nothing posted during start-up lands in `posts`.
        for (const DvName* name : {&DvMessageCenter::HEALTHBAR_ZERO, &DvMessageCenter::SELECTED_ENEMY_BOSS,
                                   &DvMessageCenter::REDUCE_SHIELD_ENEMY, &DvMessageCenter::RESET_SHIELD,
                                   &DvMessageCenter::REDUCE_HEALTH_PLAYER})
            bus.AddObserver(DvHandler::Of<&FinalFixture::OnPost>(this), *name);
    }
    void TearDown() override {
        // The center must let go of the handler bound to this fixture and of the log inside `rt`
        // before both are destroyed.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    void AddModel(const std::string& cid) {
        master->loadedObjects[cid] = engine::Asset::Of<engine::ObjectTemplate>(
            "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"CharacterModel", ""}));
    }
    // Replaces whatever battle data is registered, so a test can call it again to swap the set
    // that SetUp loaded.
    void SetBattleData(std::string json) {
        master->loadedObjects["FinalBattleData"] = engine::Asset::Of<engine::DataAsset>(
            "data", std::make_shared<const engine::DataAsset>(engine::DataAsset{"FinalBattleData", std::move(json)}));
    }
    /// Enters the arena and steps past the intro (3 s) and the bars' fill.
    void EnterArena() {
        // The 3.5 s are 210 frames: 180 for the intro and 30 for the bars. A failed assertion
        // leaves only this helper, not the calling test.
        rt.LoadScene("VexorCoreGame_FinalBattle");
        Wait(3.5);
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->player, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Adding 0.5 rounds to the nearest frame; without it a product just under a whole number would
    // lose one. For example, 0.8 s gives 48.5, cut to 48 frames.
    void Wait(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    void Post(const DvName& name, const DvPayload& e = {}) {
        DvNotificationCenter::instance().PostNotification(name, nullptr, e);
    }
    // The placeholder turns a missing text into a readable mismatch in the failed expectation.
    std::string Text(const std::string& path) const { return engine::UIQuery::Text(rt, path).value_or("<none>"); }
    bool Shown(const std::string& path) const { return engine::UIQuery::IsShown(rt, path); }
    void Press(const std::string& path) {
        const auto result = engine::UIQuery::Press(rt, path);
        ASSERT_TRUE(result) << path << ": " << result.reason;
    }
    // Compares whole lines, so a longer line that merely contains the text doesn't count.
    bool Logged(const std::string& line) {
        const auto& lines = rt.log().Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.text == line; });
    }
    /// The fight ended with the enemy's bar: "Enemy Lose", two stars shown and kept as the FINAL map's best.
    void ExpectWonWithTwoStars() {
        // The stars are checked in the manager, on the panel and in the save, so a result that is
        // shown but not kept still fails.
        EXPECT_TRUE(manager->GameEnd);
        EXPECT_TRUE(Logged("Enemy Lose"));
        EXPECT_EQ(manager->userStars, 2);
        EXPECT_EQ(Text("Canvas/ResultPanel/Panel/Result"), "MENANG");
        EXPECT_EQ(Text("Canvas/ResultPanel/Panel/StarCount"), "2");
        EXPECT_EQ(Saved().MapGetBossStar(3, 0), 2);
    }
    Final_Enemy* Boss() const { return manager->boss ? manager->boss->GetComponent<Final_Enemy>() : nullptr; }
    Final_PlayerMovement* Player() const {
        return manager->player ? manager->player->GetComponent<Final_PlayerMovement>() : nullptr;
    }
    // Goes through the save manager instead of the master's live `playerData`, so it shows what
    // was stored and not just what is in memory.
    PlayerData Saved() {
        auto record = master->saveManager->LoadOrCreateData();
        EXPECT_TRUE(record);
        return PlayerDataFromSave(*record, nullptr);
    }
    // A payload without a 32-bit integer is recorded as -1. The message's name is not kept, so
    // posts can be told apart only by value and order.
    void OnPost(DvSender, const DvPayload& e) {
        posts.push_back(e.ValueOr<std::int32_t>(-1));
    }

    engine::Runtime rt;
    std::filesystem::path folder;
    // The pointers below are borrowed from objects that live in `rt`; the fixture never deletes
    // them.
    engine::EventSystem* events = nullptr;
    GameMaster* master = nullptr;
    // Null until the arena scene has been built.
    FinalManager* manager = nullptr;
    std::vector<int> posts;
};

}  // namespace vexor::testing
