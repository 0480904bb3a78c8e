/*
 * Times one frame of a crowd of enemies chasing a moving player. The scene's constructor registers
 * the services, builds the square, the player and the hotspots, then runs eight simulated seconds,
 * so that the timed loop starts with the chase under way. Both that warm-up and the timed loop go
 * through the same frame method, which moves the player's body and then steps the runtime. The
 * scene shares the process-wide notification center, which it resets on entry and on exit, so only
 * one such scene can be alive at a time.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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
#include "game/city/enemy_main_game_behaviour.h"
#include "game/city/enemy_manager_behaviour.h"
#include "game/city/fighter_layers.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace {

using engine::Vec3;

/// A city square with every enemy chasing the player: a 120 x 120 slab with a ring of blocks, hotspots round the
/// player that spawn `count` enemies (crowd agents, animators, kinematic bodies with detection and attack volumes),
/// and the player's body walking a circle.
struct ChaseScene {
    engine::Runtime rt;
    engine::GameObject* player = nullptr;
    vexor::EnemyManagerBehaviour* manager = nullptr;
    double angle = 0;

    explicit ChaseScene(int count) {
        auto& bus = vexor::DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        // A fixed seed, so runs draw from the same random sequence.
        rt.AddService<engine::Random>(7);
        rt.AddService<engine::PhysicsWorld>(rt);
        engine::NavigationSettings settings;
        settings.maxAgents = 256;
        auto& navigation = rt.AddService<engine::Navigation>(rt, settings);
        engine::AddStaticColliderGeometry(navigation, rt);
        auto& library = rt.AddService<engine::AnimationLibrary>();
        std::ifstream in(std::filesystem::path(VEXOR_CONTENT_DIR) / "animation" / "city_enemy_animator.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!library.LoadController("CityEnemyAnimator", text.str(), &error)) throw std::runtime_error(error);

        engine::GameObject* ground = rt.CreateGameObject("Ground");
        // The box is 1 thick and centred half a unit down, which puts its top face at y = 0.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({120, 1, 120});
        for (int i = 0; i < 8; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 8;
            engine::GameObject* block = rt.CreateGameObject("Block");
            // One block every 45 degrees, 30 from the origin. At 4 high and centred at y = 2, each
            // stands on the slab.
            block->transform().SetPosition({30 * std::cos(a), 2, 30 * std::sin(a)});
            block->AddComponent<engine::BoxCollider>()->SetSize({6, 4, 6});
        }
        rt.CreateGameObject("NavMesh")->AddComponent<engine::NavMeshSurface>()->settings.cellSize = 0.3f;

        player = rt.CreateGameObject("Player");
        player->SetTag("Player");
        player->SetLayer(vexor::FighterLayers::Player);
        player->transform().SetPosition({8, 0.1f, 0});
        player->AddComponent<engine::CharacterController>()->SetCenter({0, 1, 0});

        engine::GameObject* enemies = rt.CreateGameObject("Enemies");
        manager = enemies->AddComponent<vexor::EnemyManagerBehaviour>();
        manager->maxCrowd = 8;
        manager->offsetPos.clear();
        for (int i = 0; i < 8; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 8;
            // Eight offsets on a circle of 1.8, as many as maxCrowd allows.
            manager->offsetPos.push_back({1.8f * std::cos(a), 0, 1.8f * std::sin(a)});
        }
        vexor::CharacterData grunt;
        grunt.charCID = "ENY_BENCH";
        grunt.charHP = 1000000;  // They never die: every frame has them all.
        grunt.charATK = 1;
        manager->SetupEnemyData({}, grunt, 1, 1, 0);
        manager->enemyMaxPerSpawn = 10;
        manager->enemySpawnDelay = 0.2f;
        // Rounds up, as a hotspot is set to spawn at most 10: 50 enemies need 59 / 10 = 5
        // hotspots, and 45 would also need 5.
        const int hotspots = (count + 9) / 10;
        for (int i = 0; i < hotspots; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(hotspots);
            // On a circle of 4 about (6, 0, 0), the same centre the player walks round.
            manager->AddEnemyHotSpot({6 + 4 * std::cos(a), 0, 4 * std::sin(a)});
        }
        rt.Step(1.0 / 60);
        // Posted after the hotspots are added and one step has run, since hotspots wake on the end
        // of the intro.
        bus.PostNotification(vexor::DvMessageCenter::HACKNSLASH_BROADCAST_INTRO_FINISHED);
        // 480 frames, or 8 simulated seconds, in which the enemies spawn and find the player. None
        // of it is timed.
        for (int i = 0; i < 60 * 8; ++i)
            Frame();
    }
    // The center outlives the scene and holds a pointer to this runtime's log. The body of the
    // destructor runs before `rt` is destroyed, so the pointer and the observers are gone by then.
    ~ChaseScene() {
        vexor::DvNotificationCenter::instance().Reset();
        vexor::DvNotificationCenter::instance().SetLog(nullptr);
    }
    void Frame() {
        angle += 1.0 / 120;  // A walk round a circle of 2, at 1 unit a second.
        auto* body = player->GetComponent<engine::CharacterController>();
        const Vec3 target{6 + 2 * static_cast<float>(std::cos(angle)), 0, 2 * static_cast<float>(std::sin(angle))};
        const Vec3 here = player->transform().position();
        // The move is the gap between the body and its target, not a fixed stride, so a frame in
        // which the body was blocked is made up for later. The small drop presses it onto the
        // ground.
        body->Move({target.x - here.x, -0.1f, target.z - here.z});
        rt.Step(1.0 / 60);
    }
    // Adds one for each enemy whose playerIsFound is set.
    int Chasing() const {
        int n = 0;
        for (auto* e : rt.FindObjectsOfType<vexor::EnemyMainGameBehaviour>())
            n += e->playerIsFound;
        return n;
    }
};

/// One whole frame of the chase: routines, crowd, path re-plans, animators, physics steps with the triggers.
void BM_CityEnemiesChasing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ChaseScene scene(count);
    for (auto _ : state)
        scene.Frame();
    // Counted in the scene after the timed loop, since hotspots work in tens and the number
    // present may differ from the one asked for.
    state.counters["enemies"] = static_cast<double>(scene.rt.FindObjectsOfType<vexor::EnemyMainGameBehaviour>().size());
    state.counters["chasing"] = scene.Chasing();
}
BENCHMARK(BM_CityEnemiesChasing)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
