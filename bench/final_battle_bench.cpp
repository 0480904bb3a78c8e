#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/final/final_enemy.h"
#include "game/final/final_player_movement.h"
#include "game/final/homing_missile.h"

namespace {

/// An arena of a floor, the robot walking in a circle and the boss firing a volley every second: the cost of one
/// frame of the fight (physics step, missiles turning and gliding, triggers), without drawing.
struct Arena {
    engine::Runtime rt;
    vexor::Final_PlayerMovement* player = nullptr;
    vexor::Final_Enemy* boss = nullptr;

    Arena() {
        auto& bus = vexor::DvNotificationCenter::instance();
        bus.Reset();
        rt.AddService<engine::PhysicsWorld>(rt);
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
    ~Arena() { vexor::DvNotificationCenter::instance().Reset(); }
};

void BM_FinalBattleFrame(benchmark::State& state) {
    Arena arena;
    auto& bus = vexor::DvNotificationCenter::instance();
    long frame = 0;
    for (auto _ : state) {
        // The stick turns the robot round a circle; a volley appears each second and launches half a second later.
        const float angle = static_cast<float>(frame) * 0.02f;
        bus.PostNotification(vexor::DvMessageCenter::VB_JOYSTICK_RAW, nullptr,
                             engine::Vec2{std::cos(angle) * 2, std::sin(angle) * 2});
        if (frame % 60 == 0)
            bus.PostNotification(vexor::DvMessageCenter::START_ANIM_SPECIFIC, nullptr, std::int32_t{3});
        if (frame % 60 == 30)
            bus.PostNotification(vexor::DvMessageCenter::START_ANIM_SPECIFIC, nullptr, std::int32_t{4});
        arena.rt.Step(1.0 / 60);
        ++frame;
    }
    state.counters["missiles"] = static_cast<double>(arena.boss->missiles.size());
}
BENCHMARK(BM_FinalBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
