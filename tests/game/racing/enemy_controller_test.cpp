#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/enemy_controller.h"
#include "game/racing/game_recorder_racing.h"

namespace vexor::testing {
namespace {

using engine::Vec3;

/// A player's or a rival's kart on flat ground, a track of four waypoints and a finish line, all as trigger boxes the
/// test hands to the controller as the physics world would.
class EnemyControllerTest : public ::testing::Test {
protected:
    engine::Runtime rt;
    engine::PhysicsWorld& world = rt.AddService<engine::PhysicsWorld>(rt);
    GameRecorderRacing* recorder = rt.CreateGameObject("Recorder")->AddComponent<GameRecorderRacing>();
    std::vector<engine::Collider*> nodes;
    engine::Collider* finish = nullptr;

    void SetUp() override {
        engine::GameObject* ground = rt.CreateGameObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        for (int i = 0; i < 4; ++i)
            nodes.push_back(Trigger("N" + std::to_string(i), "Node", {0, 1, 20.0f * (i + 1)}));
        finish = Trigger("Finish", "FinishLine", {0, 1, -5});
    }
    engine::Collider* Trigger(const std::string& name, const std::string& tag, Vec3 position) {
        engine::GameObject* o = rt.CreateGameObject(name);
        o->SetTag(tag);
        o->SetLayer(2);
        o->transform().SetPosition(position);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        return box;
    }
    EnemyController* Kart(RacingCharacterType type, int id) {
        engine::GameObject* root = rt.CreateGameObject("Kart" + std::to_string(id));
        root->transform().SetPosition({0, 0.3f, 0});
        root->AddComponent<engine::BoxCollider>()->SetSize({1, 0.4f, 2});
        root->AddComponent<engine::Rigidbody>();
        auto* controller = root->AddComponent<EnemyController>();
        controller->tipeKarakter = type;
        controller->id = id;
        controller->racingRecord = recorder;
        auto* kart = root->AddComponent<ArcadeKart>();
        for (Vec3 local :
             {Vec3{0.5f, -0.2f, 0.8f}, Vec3{-0.5f, -0.2f, 0.8f}, Vec3{0.5f, -0.2f, -0.8f}, Vec3{-0.5f, -0.2f, -0.8f}}) {
            engine::GameObject* wheel = rt.CreateGameObject("Wheel", root);
            wheel->transform().SetLocalPosition(local);
            kart->Wheels.push_back(&wheel->transform());
        }
        controller->arcadeKart = kart;
        std::vector<engine::Transform*> path;
        for (auto* n : nodes)
            path.push_back(&n->transform());
        controller->SetPath(path);
        recorder->SetNodes(path);
        rt.Step(0.02);
        controller->SetStats();
        kart->baseStats = Stats{};
        return controller;
    }
};

TEST_F(EnemyControllerTest, ARacerRanksOnlyWhenItCrossesTheLineAfterItsLastWaypoint) {
    EnemyController* rival = Kart(RacingCharacterType::Enemy, 1);
    rival->OnTriggerEnter(*finish);  // the start
    EXPECT_TRUE(rival->finishLineTouchFirst);
    rival->OnTriggerEnter(*nodes[1]);  // not the one it heads for
    EXPECT_EQ(rival->currentNode, 0);
    rival->OnTriggerEnter(*nodes[0]);
    rival->OnTriggerEnter(*nodes[1]);
    rival->OnTriggerEnter(*finish);  // before the lap's last waypoint
    EXPECT_TRUE(recorder->rankPos.empty());
    rival->OnTriggerEnter(*nodes[2]);  // the one before the last wraps to the first
    EXPECT_EQ(rival->currentNode, 0);
    EXPECT_TRUE(rival->reachFinalTrigger);
    EXPECT_EQ(recorder->d_players[1].node, 3);
    rival->OnTriggerEnter(*finish);
    rival->OnTriggerEnter(*finish);  // once only
    EXPECT_EQ(recorder->rankPos, std::vector<int>{1});
    EXPECT_EQ(recorder->rankWinner, std::vector<int>{1});
    EXPECT_TRUE(rival->endRace);
}

TEST_F(EnemyControllerTest, TheBrakeStopsAtAStandstillInsteadOfReversing) {
    EnemyController* player = Kart(RacingCharacterType::Player, 0);
    ArcadeKart* kart = player->arcadeKart;
    // At a standstill a press gives no pedal at all.
    GameRecorderRacing::Break.Raise();
    EXPECT_FLOAT_EQ(player->GenerateInput().y, 0);
    GameRecorderRacing::Break.Raise();
    // Rolling forward it brakes, and the pedal goes once the kart rolls back.
    kart->rigidbody()->SetVelocity({0, 0, 5});
    rt.Step(0.02);
    GameRecorderRacing::Break.Raise();
    EXPECT_FLOAT_EQ(player->GenerateInput().y, -1);
    for (int i = 0; i < 200 && player->GenerateInput().y != 0; ++i)
        rt.Step(0.02);
    EXPECT_FLOAT_EQ(player->GenerateInput().y, 0);
    EXPECT_LT(kart->rigidbody()->velocity().z, 0.5f);
    // Releasing leaves the pedal where it was; the accelerate button holds and lets go of the pedal.
    GameRecorderRacing::Break.Raise();
    EXPECT_FLOAT_EQ(player->GenerateInput().y, 0);
    GameRecorderRacing::Accelerate.Raise();
    EXPECT_FLOAT_EQ(player->GenerateInput().y, 1);
    GameRecorderRacing::Accelerate.Raise();
    EXPECT_FLOAT_EQ(player->GenerateInput().y, 0);
}

TEST_F(EnemyControllerTest, ARivalSteersToItsWaypointAndSwervesFromAWallAhead) {
    EnemyController* rival = Kart(RacingCharacterType::Enemy, 1);
    rival->sensorLength = 6;
    rival->frontSensorPosition = {0, 0.2f, 1.2f};
    nodes[0]->transform().SetPosition({20, 1, 20});
    rt.Step(0.02);
    EXPECT_FALSE(rival->avoiding);
    EXPECT_GT(rival->turning, 0.5f);
    EXPECT_FLOAT_EQ(rival->accel, 1);
    // A wall ahead and to the right, its face along its right axis: the rays on the right see it, the left ones
    // pass it, so the rival steers left.
    engine::GameObject* wall = rt.CreateGameObject("Wall");
    wall->SetTag("Terrains");
    wall->transform().SetPositionAndRotation({1.45f, 1, 4}, engine::Quat::Euler(0, 90, 0));
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 3.1f});
    world.SyncTransforms();
    rt.Step(0.02);
    EXPECT_TRUE(rival->avoiding);
    EXPECT_FLOAT_EQ(rival->turning, -2.5f);
}

TEST_F(EnemyControllerTest, APadGivesOneFullBoostPerCooldownAndBoostsFromPadsStack) {
    EnemyController* player = Kart(RacingCharacterType::Player, 0);
    ArcadeKart* kart = player->arcadeKart;
    auto* pad = rt.CreateGameObject("Pad")->AddComponent<ArcadeKartPowerup>();
    auto* other = rt.CreateGameObject("Pad2")->AddComponent<ArcadeKartPowerup>();
    for (ArcadeKartPowerup* p : {pad, other})
        p->boostStats.modifiers.TopSpeed = 5;
    auto* body = kart->gameObject().GetComponent<engine::Collider>();
    pad->OnTriggerEnter(*body);
    pad->OnTriggerEnter(*body);  // cooling down
    EXPECT_EQ(kart->activePowerupList.size(), 1u);
    other->OnTriggerEnter(*body);
    EXPECT_EQ(kart->activePowerupList.size(), 2u);
    rt.Step(0.02);
    EXPECT_FLOAT_EQ(kart->finalStats.TopSpeed, kart->baseStats.TopSpeed + 10);
    for (int i = 0; i < 255; ++i)
        rt.Step(0.02);  // past the 5 s cooldown
    EXPECT_FALSE(pad->isCoolingDown);
    pad->OnTriggerEnter(*body);
    ASSERT_FALSE(kart->activePowerupList.empty());
    EXPECT_FLOAT_EQ(kart->activePowerupList.back().ElapsedTime, 0);
}

}  // namespace
}  // namespace vexor::testing
