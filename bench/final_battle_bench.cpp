/*
 * Times single frames of two versions of the final fight: a boss firing homing missiles, and three
 * city enemies chasing the robot. Each fixture builds its whole world in its constructor, so the
 * timed loop only posts notifications and steps the runtime by a sixtieth of a second. Input and
 * boss cues travel through DvNotificationCenter, one instance shared by the process. Both fixtures
 * reset it before building and again on destruction, so only one of them may be alive at a time.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/animation/animation_library.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/navigation.h"
#include "engine/nav/static_collider_geometry.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/city/fighter_layers.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/final/final_enemy.h"
#include "game/final/final_enemy_manager.h"
#include "game/final/final_player_movement.h"
#include "game/final/homing_missile.h"

namespace {

/// An arena of a floor, the robot walking in a circle and the boss firing a volley every second: the cost of one
/// frame of the fight (physics step, missiles turning and gliding, triggers), without drawing.
struct Arena {
    engine::Runtime rt;
    vexor::Final_PlayerMovement* player = nullptr;
    // Points at a component on an object made through `rt`, so it may be read only while the arena
    // lives; the benchmark takes its missile count from it after the loop.
    vexor::Final_Enemy* boss = nullptr;

    Arena() {
        auto& bus = vexor::DvNotificationCenter::instance();
        bus.Reset();
        rt.AddService<engine::PhysicsWorld>(rt);
        // Registering only stores the recipe. `boss->hommingObject` below holds the same string,
        // so the two names have to change together.
        rt.RegisterTemplate("Missile", [](engine::Runtime& r) {
            engine::GameObject* missile = r.CreateGameObject("Missile");
            missile->SetTag("Missile");
            auto* body = missile->AddComponent<engine::Rigidbody>();
            body->SetIsKinematic(true);
            auto* sphere = missile->AddComponent<engine::SphereCollider>();
            sphere->SetRadius(1.5f);
            sphere->SetIsTrigger(true);
            missile->AddComponent<vexor::HomingMissile>()->alwaysHooming = true;
            return missile;
        });
        engine::GameObject* floor = rt.CreateGameObject("Floor");
        floor->SetTag("Terrain");
        floor->transform().SetPosition({0, -1, 0});
        // Centred at y = -1 and 2 high, the box has its top at y = 0, the height at which the
        // robot and the boss are placed. It reaches 120 to each side, well past their z of -30 and
        // 30.
        floor->AddComponent<engine::BoxCollider>()->SetSize({240, 2, 240});
        engine::GameObject* robot = rt.CreateGameObject("Robot");
        robot->transform().SetPosition({0, 0, -30});
        auto* controller = robot->AddComponent<engine::CharacterController>();
        controller->SetRadius(2);
        controller->SetHeight(8);
        player = robot->AddComponent<vexor::Final_PlayerMovement>();
        player->speedMovement = 14;
        engine::GameObject* apex = rt.CreateGameObject("Boss");
        apex->transform().SetPosition({0, 0, 30});
        boss = apex->AddComponent<vexor::Final_Enemy>();
        boss->target = robot;
        boss->hommingObject = "Missile";
        boss->spawnLeft = rt.CreateGameObject("Spawn_1");
        boss->spawnLeft->transform().SetPosition({-16, 22, 26});
        boss->spawnRight = rt.CreateGameObject("Spawn_2");
        boss->spawnRight->transform().SetPosition({16, 22, 26});
    }
    // The body runs before the members are destroyed, so the notification center is reset while
    // `rt` and its objects still exist.
    ~Arena() { vexor::DvNotificationCenter::instance().Reset(); }
};

/// The stick turns the robot round a circle, a little further each frame.
void SteerRound(long frame) {
    // A full turn takes 2 * pi / 0.02, about 314 frames or 5.2 seconds of game time. Frame 0 gives
    // the stick (2, 0); its length stays 2 and only the direction changes.
    const float angle = static_cast<float>(frame) * 0.02f;
    vexor::DvNotificationCenter::instance().PostNotification(
        vexor::DvMessageCenter::VB_JOYSTICK_RAW, nullptr, engine::Vec2{std::cos(angle) * 2, std::sin(angle) * 2});
}

// The library may call this several times with different iteration counts. Each call builds a new
// Arena and starts again at frame 0, so no missiles carry over from one call to the next.
void BM_FinalBattleFrame(benchmark::State& state) {
    Arena arena;
    auto& bus = vexor::DvNotificationCenter::instance();
    long frame = 0;
    for (auto _ : state) {
        // A volley appears each second and launches half a second later.
        SteerRound(frame);
        // Value 3 goes out on frames 0, 60, 120 and value 4 on frames 30, 90, 150, each before
        // that frame's step. A run of 30 iterations or fewer never posts the 4.
        if (frame % 60 == 0)
            bus.PostNotification(vexor::DvMessageCenter::START_ANIM_SPECIFIC, nullptr, std::int32_t{3});
        if (frame % 60 == 30)
            bus.PostNotification(vexor::DvMessageCenter::START_ANIM_SPECIFIC, nullptr, std::int32_t{4});
        arena.rt.Step(1.0 / 60);
        ++frame;
    }
    // Read once after the last step, so it is the size of the list at the end of the run and not
    // an average over the frames.
    state.counters["missiles"] = static_cast<double>(arena.boss->missiles.size());
}
BENCHMARK(BM_FinalBattleFrame)->Unit(benchmark::kMicrosecond);

/// The three-enemy mode: the arena floor with its navmesh, the robot walking a circle and the three city enemies
/// chasing it on crowd agents from their row, with their crowd slots, detection and attack volumes and animator.
struct EnemyArena {
    engine::Runtime rt;
    engine::GameObject* robot = nullptr;

    EnemyArena() {
        auto& bus = vexor::DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        // The fixed seed gives every run the same random sequence, which keeps timings comparable.
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::PhysicsWorld>(rt);
        auto& navigation = rt.AddService<engine::Navigation>(rt);
        engine::AddStaticColliderGeometry(navigation, rt);
        auto& library = rt.AddService<engine::AnimationLibrary>();
        std::ifstream in(std::filesystem::path(VEXOR_CONTENT_DIR) / "animation" / "city_enemy_animator.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // A file that cannot be opened leaves `text` empty without an error of its own; a failure
        // shows only through LoadController's result, which is turned into an exception so that
        // the benchmark does not go on without its animator.
        if (!library.LoadController("CityEnemyAnimator", text.str(), &error)) throw std::runtime_error(error);
        engine::GameObject* floor = rt.CreateGameObject("Floor");
        floor->transform().SetPosition({0, -1, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({240, 2, 240});
        floor->AddComponent<engine::NavMeshSurface>()->settings.cellSize = 1;
        robot = rt.CreateGameObject("Robot");
        robot->SetTag("Player");
        robot->SetLayer(vexor::FighterLayers::Player);
        robot->transform().SetPosition({0, 0, -30});
        auto* controller = robot->AddComponent<engine::CharacterController>();
        controller->SetRadius(2);
        controller->SetHeight(8);
        robot->AddComponent<vexor::Final_PlayerMovement>()->speedMovement = 14;
        rt.CreateGameObject("Crowd")->AddComponent<vexor::FinalEnemyManager>();
        for (int k = 0; k < 3; ++k) {
            engine::GameObject* enemy = rt.CreateGameObject("Enemy_" + std::to_string(k + 1));
            // Kept inactive until the components are added and the fields set, so that activation
            // at the end of the loop body meets a fully configured enemy.
            enemy->SetActive(false);
            // The row is x = -43, 0 and 43 at z = 60, which puts Enemy_2 straight across from the
            // robot.
            enemy->transform().SetPosition({-43.0f + 43.0f * static_cast<float>(k), 0, 60});
            vexor::CompleteFighter(*enemy);
            // Used without a null check, so CompleteFighter must have left this component on the
            // object.
            auto* fighter = enemy->GetComponent<vexor::EnemyMainGameBehaviour>();
            fighter->isFinalBattle = true;
            fighter->moveSpeed = 10;
            fighter->attackDistance = 4.5f;
            fighter->health = 1e9f;
            enemy->SetActive(true);
        }
        // The enemies go through one frame before the robot is announced to them; keep the post
        // after this step. The payload takes a shared reference, so the robot must already be
        // owned by a shared pointer.
        rt.Step(1.0 / 60);
        bus.PostNotification(vexor::DvMessageCenter::HACKNSLASH_ENEMY_SETPLAYERPOS, nullptr,
                             vexor::DvPayload::Ref(robot->shared_from_this()));
    }
    ~EnemyArena() { vexor::DvNotificationCenter::instance().Reset(); }
};

void BM_FinalBattleEnemyModeFrame(benchmark::State& state) {
    EnemyArena arena;
    long frame = 0;
    for (auto _ : state) {
        SteerRound(frame++);
        arena.rt.Step(1.0 / 60);
    }
    // Shows whether the chase took place: the robot and Enemy_2 are placed 90 apart, from z = -30
    // to z = 60, and this is what remains after the last frame.
    state.counters["distance"] = static_cast<double>(engine::Distance(
        arena.robot->transform().position(), arena.rt.Find("Enemy_2")->transform().position()));
}
BENCHMARK(BM_FinalBattleEnemyModeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
