#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/wheel_joint_2d.h"

namespace {

using namespace engine;

constexpr int kGroundLayer = 8;
constexpr int kEnemyLayer = 9;

/// Stands in for a crowd agent: walks a circle at a scripted desired velocity each fixed step, either moving its
/// kinematic capsule and snapping to the ground with a short down ray, or asking its character controller to move.
struct ScriptedAgent : Component {
    Vec3 centre;
    float phase = 0;
    float clock = 0;
    CharacterController* controller = nullptr;
    void FixedUpdate() override { Tick(); }
    void Tick() {
        const float dt = runtime().time().fixedDeltaTime;
        clock += dt;
        const float t = clock * 0.5f + phase;
        const Vec3 desired{std::cos(t) * 3.0f, 0, std::sin(t) * 3.0f};
        if (controller) {
            controller->Move(desired * dt + Vec3{0, -9.8f * dt, 0});
            return;
        }
        Vec3 p = transform().position() + desired * dt;
        auto& world = runtime().Service<PhysicsWorld>();
        if (auto hit = world.Raycast(p + Vec3{0, 1, 0}, {0, -1, 0}, 2, LayerBit(kGroundLayer))) p.y = hit->point.y;
        transform().SetPosition(p);
    }
};

struct PlayerMover : Component {
    CharacterController* controller = nullptr;
    float clock = 0;
    void FixedUpdate() override { Tick(); }
    void Tick() {
        const float dt = runtime().time().fixedDeltaTime;
        clock += dt;
        controller->Move(Vec3{4 * std::cos(clock * 0.2f), 0, 4 * std::sin(clock * 0.2f)} * dt + Vec3{0, -9.8f * dt, 0});
    }
};

/// The city: 2,000 static boxes of scenery on a ground plane, the player's controller and 200 enemies.
void BuildCity(Runtime& rt, bool fullControllers) {
    auto& world = rt.AddService<PhysicsWorld>(rt);
    world.IgnoreLayerCollision(kEnemyLayer, kEnemyLayer);
    Random random(7);
    GameObject* scenery = rt.CreateGameObject("Scenery");
    GameObject* ground = rt.CreateGameObject("Ground", scenery);
    ground->SetLayer(kGroundLayer);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({480, 1, 480});
    for (int i = 0; i < 2000; ++i) {
        GameObject* box = rt.CreateGameObject("Building" + std::to_string(i), scenery);
        box->SetLayer(kGroundLayer);
        const float x = static_cast<float>(i % 45) * 10.0f - 225.0f, z = static_cast<float>(i / 45) * 10.0f - 225.0f;
        const Vec3 size{2 + random.Range(0.0f, 4.0f), 1 + random.Range(0.0f, 20.0f), 2 + random.Range(0.0f, 4.0f)};
        box->transform().SetPosition({x, size.y / 2, z});
        box->AddComponent<BoxCollider>()->SetSize(size);
    }
    GameObject* player = rt.CreateGameObject("Player");
    player->SetTag("Player");
    player->transform().SetPosition({5, 0.05f, 5});
    auto* cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    player->AddComponent<PlayerMover>()->controller = cc;
    for (int i = 0; i < 200; ++i) {
        GameObject* enemy = rt.CreateGameObject("Enemy_" + std::to_string(i));
        enemy->SetTag("Enemy");
        enemy->SetLayer(kEnemyLayer);
        // In the streets between the buildings.
        const Vec3 at{static_cast<float>(i % 20) * 10.0f - 95.0f, 0.05f, static_cast<float>(i / 20) * 10.0f - 45.0f};
        enemy->transform().SetPosition(at);
        auto* agent = enemy->AddComponent<ScriptedAgent>();
        agent->centre = at;
        agent->phase = static_cast<float>(i);
        if (fullControllers) {
            auto* controller = enemy->AddComponent<CharacterController>();
            controller->SetCenter({0, 1, 0});
            agent->controller = controller;
        } else {
            auto* capsule = enemy->AddComponent<CapsuleCollider>();
            capsule->SetCenter({0, 1, 0});
            enemy->AddComponent<Rigidbody>()->SetIsKinematic(true);
        }
    }
}

/// One fixed step: every agent's and the player's move, then the world's step (sync, simulation, write-back,
/// events). With `wholeFrame` the runtime runs a frame of 0.02 s instead, which adds the frame loop's walks over
/// every component (the 2,200 colliders included).
void RunCity(benchmark::State& state, bool fullControllers, bool wholeFrame) {
    Runtime rt;
    BuildCity(rt, fullControllers);
    for (int i = 0; i < 10; ++i) rt.Step(0.02);  // Settle: the static tree and the pair cache.
    auto agents = rt.FindObjectsOfType<ScriptedAgent>();
    auto* player = rt.FindObjectOfType<PlayerMover>();
    auto& world = rt.Service<PhysicsWorld>();
    for (auto _ : state) {
        if (wholeFrame) {
            rt.Step(0.02);
            continue;
        }
        for (ScriptedAgent* a : agents) a->Tick();
        player->Tick();
        world.Step(0.02f);
    }
}

void BM_CityPhysicsStep_KinematicEnemies(benchmark::State& state) { RunCity(state, false, false); }
void BM_CityPhysicsStep_ControllerEnemies(benchmark::State& state) { RunCity(state, true, false); }
void BM_CityFrame_KinematicEnemies(benchmark::State& state) { RunCity(state, false, true); }
BENCHMARK(BM_CityPhysicsStep_KinematicEnemies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityPhysicsStep_ControllerEnemies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityFrame_KinematicEnemies)->Unit(benchmark::kMicrosecond);

/// The hill race: a car on two motor-driven wheel joints over 400 segments of hills.
void BM_HillCarStep(benchmark::State& state) {
    Runtime rt;
    rt.AddService<PhysicsWorld2D>(rt);
    GameObject* ground = rt.CreateGameObject("Hills");
    ground->SetTag("Ground");
    std::vector<Vec2> points;
    for (int i = 0; i <= 400; ++i) {
        const float x = static_cast<float>(i) * 2.0f - 20.0f;
        points.push_back({x, 3.0f * std::sin(x * 0.05f) + std::sin(x * 0.3f) * 0.5f});
    }
    ground->AddComponent<EdgeCollider2D>()->SetPoints(points);
    GameObject* car = rt.CreateGameObject("Car");
    car->transform().SetPosition({0, 4, 0});
    car->AddComponent<BoxCollider2D>()->SetSize({3, 0.6f});
    auto* body = car->AddComponent<Rigidbody2D>();
    body->SetMass(10);
    std::vector<GameObject*> parts{car};
    for (float x : {-1.0f, 1.0f}) {
        GameObject* wheel = rt.CreateGameObject("Wheel");
        parts.push_back(wheel);
        wheel->transform().SetPosition({x, 3.2f, 0});
        wheel->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
        auto* joint = car->AddComponent<WheelJoint2D>();
        joint->SetConnectedBody(wheel->AddComponent<Rigidbody2D>());
        joint->SetAnchor({x, -0.8f});
        joint->SetMotor({600, 1000});
        joint->SetUseMotor(true);
    }
    for (auto _ : state) {
        rt.Step(0.02);
        // Back by whole periods of the hills before it runs out of them, so every step drives over ground.
        if (car->transform().position().x > 700)
            for (GameObject* o : parts) o->transform().SetPosition(o->transform().position() - Vec3{200 * 3.14159265f, 0, 0});
    }
    benchmark::DoNotOptimize(car->transform().position());
}
BENCHMARK(BM_HillCarStep)->Unit(benchmark::kMicrosecond);

}  // namespace
