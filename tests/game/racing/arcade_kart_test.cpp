/*
 * Drives an ArcadeKart over a box of ground with scripted input and compares speed, turn and wheel
 * contact with figures worked out by hand. MakeKart must run first in a test, because kart and
 * input are null until then. Tests that call kart->Step see only the kart's own change to its
 * velocity, while those that call rt.Step run the whole runtime, including physics motion and the
 * animation component.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/racing/arcade_kart.h"
#include "game/racing/kart_animation.h"

namespace vexor::testing {
namespace {

using engine::Vec3;

// Being both a component and an IInput lets the kart pick it up from its own object. The value
// stays in force until a test changes it.
struct FixedInput : engine::Component, IInput {
    engine::Vec2 value;
    engine::Vec2 GenerateInput() override { return value; }
};

/// A kart 2 units long on a large flat box whose top is y = 0: its four wheel points sit 0.1 above the ground.
class ArcadeKartTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;
    engine::Runtime rt;
    // Initialised from rt while the fixture is being built, so it must stay declared below it.
    engine::PhysicsWorld& world = rt.AddService<engine::PhysicsWorld>(rt);
    engine::GameObject* ground = nullptr;
    ArcadeKart* kart = nullptr;
    FixedInput* input = nullptr;
    std::vector<engine::GameObject*> wheels;

    void SetUp() override {
        ground = rt.CreateGameObject("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    }
    // Points input and kart at the newest kart but appends to wheels, so a test that makes several
    // karts has to clear that list first.
    void MakeKart(engine::Quat rotation = engine::Quat::Identity(), Vec3 position = {0, 0.3f, 0}) {
        engine::GameObject* root = rt.CreateGameObject("Kart");
        root->transform().SetPositionAndRotation(position, rotation);
        root->AddComponent<engine::BoxCollider>()->SetSize({1, 0.4f, 2});
        root->AddComponent<engine::Rigidbody>();
        input = root->AddComponent<FixedInput>();
        kart = root->AddComponent<ArcadeKart>();
        for (Vec3 local :
             {Vec3{0.5f, -0.2f, 0.8f}, Vec3{-0.5f, -0.2f, 0.8f}, Vec3{0.5f, -0.2f, -0.8f}, Vec3{-0.5f, -0.2f, -0.8f}}) {
            engine::GameObject* wheel = rt.CreateGameObject("Wheel", root);
            wheel->transform().SetLocalPosition(local);
            wheels.push_back(wheel);
            kart->Wheels.push_back(&wheel->transform());
        }
        kart->Step(0);  // takes its body and input sources
    }
    Vec3 Velocity() const { return kart->rigidbody()->velocity(); }
    void SetVelocity(Vec3 v) { kart->rigidbody()->SetVelocity(v); }
};

TEST_F(ArcadeKartTest, WithoutInputItCoastsToRestAtItsDrag) {
    MakeKart();
    input->value = {};
    SetVelocity({0, 0, 10});
    kart->Step(kDt);
    // Drag takes 4 units/s off each second: 10 - 4 x 0.02 = 9.92 after one step.
    EXPECT_NEAR(Velocity().z, 10 - 4 * kDt, 1e-4);
    // At 0.08 a step, 10 units/s is gone after 125 steps. The few spare steps show that drag stops
    // at zero and does not push the kart backwards.
    for (int i = 0; i < 130; ++i)
        kart->Step(kDt);
    EXPECT_NEAR(Velocity().Length(), 0, 1e-4);
    EXPECT_FLOAT_EQ(kart->Input.x, 0);
    EXPECT_FLOAT_EQ(kart->Input.y, 0);
}

TEST_F(ArcadeKartTest, ThrustScalesWithTheGroundedWheels) {
    // From standstill the thrust factor is 5 x AccelerationCurve (20): 5 x 20 x dt = 2 units/s a step when grounded.
    struct Case {
        int liftedWheels;
        float groundPercent;
        float forwardSpeed;
    };
    for (const Case& c : {Case{0, 1, 2.0f}, Case{2, 0.5f, 1.0f}, Case{4, 0, 0}}) {
        SCOPED_TRACE(c.liftedWheels);
        // Without this, wheels[i] below would still name the first kart's wheels.
        wheels.clear();
        MakeKart();
        // Lifts the wheel point to 2 above the kart's centre, out of reach of the ground. Two of
        // four lifted gives a share of 0.5 and half the thrust, 1 unit/s.
        for (int i = 0; i < c.liftedWheels; ++i)
            wheels[i]->transform().SetLocalPosition({0, 2, 0});
        input->value = {0, 1};
        kart->Step(kDt);
        EXPECT_FLOAT_EQ(kart->GroundPercent, c.groundPercent);
        EXPECT_FLOAT_EQ(kart->AirPercent, 1 - c.groundPercent);
        EXPECT_NEAR(Velocity().z, c.forwardSpeed, 1e-4);
        // Only a fully airborne kart gets the extra gravity.
        EXPECT_NEAR(Velocity().y, c.groundPercent > 0 ? 0 : world.gravity().y * kDt, 1e-5);
        // Removed at once, so that the next kart is not created inside this one.
        rt.DestroyImmediate(&kart->gameObject());
    }
}

TEST_F(ArcadeKartTest, WheelRaysFromInsideTheKartsOwnBodySeeOnlyTheGround) {
    MakeKart(engine::Quat::Identity(), {0, 10, 0});
    for (engine::GameObject* wheel : wheels) {
        Vec3 p = wheel->transform().localPosition();
        // The body is 0.4 high, so its underside is at -0.2 and a point at -0.1 lies within it.
        // Ten units up there is no ground near, so a contact could only be the kart hitting
        // itself.
        wheel->transform().SetLocalPosition({p.x, -0.1f, p.z});
    }
    kart->Step(kDt);
    EXPECT_FLOAT_EQ(kart->GroundPercent, 0);
    kart->transform().SetPosition({0, 0.3f, 0});
    // Carries the moved transform into the physics world before the next wheel rays are cast.
    world.SyncTransforms();
    kart->Step(kDt);
    EXPECT_FLOAT_EQ(kart->GroundPercent, 1);
}

TEST_F(ArcadeKartTest, OnASlopeThrustFollowsTheKartButNeverTheVerticalSpeed) {
    const engine::Quat slope = engine::Quat::Euler(-20, 0, 0);
    ground->transform().SetRotation(slope);
    world.SyncTransforms();
    // Turns the usual start point about the ground box's centre at y = -0.5, so the kart keeps its
    // height of 0.3 measured square to the slope.
    MakeKart(slope, slope * Vec3{0, 0.3f, 0} + Vec3{0, -0.5f, 0} - slope * Vec3{0, -0.5f, 0});
    input->value = {0, 1};
    kart->Step(kDt);
    ASSERT_FLOAT_EQ(kart->GroundPercent, 1);
    const Vec3 forward = slope * Vec3::Forward();
    EXPECT_NEAR(Velocity().y, 0, 1e-5);
    // One step of full thrust is 2 units/s along the kart's nose. Its level share is 2 x cos 20,
    // about 1.88, and the climbing share must be missing from y.
    EXPECT_NEAR(Velocity().z, forward.z * 2.0f, 1e-4);
}

TEST_F(ArcadeKartTest, PedalBackBrakesThenReversesWithMirroredSteering) {
    MakeKart();
    // Rolling forward at 5 with the pedal back: braking (10) at the ramp's end (|v| = ReverseSpeed).
    SetVelocity({0, 0, 5});
    input->value = {0, -1};
    kart->Step(kDt);
    EXPECT_NEAR(Velocity().z, 5 - 10 * kDt, 1e-4);
    // Rolling back at 1: ReverseAcceleration (5) times the ramp lerp(20, 1, (1/5)^2) = 19.24.
    SetVelocity({0, 0, -1});
    // Clears any spin from earlier steps, so the turn read below is the work of a single step.
    kart->rigidbody()->SetAngularVelocity({});
    input->value = {1, -1};
    kart->Step(kDt);
    // One step adds about 5 x 19.24 x 0.02 = 1.924 backwards. With one percent of slack, the speed
    // has to end below about -2.905.
    EXPECT_LT(Velocity().z, -1 - 5 * 19.24f * kDt * 0.99f);
    const float reversingTurn = kart->rigidbody()->angularVelocity().y;
    // The same steer driving forward turns the other way.
    SetVelocity({0, 0, 1});
    kart->rigidbody()->SetAngularVelocity({});
    input->value = {1, 1};
    kart->Step(kDt);
    EXPECT_NEAR(reversingTurn, -0.4f, 1e-4);
    EXPECT_NEAR(kart->rigidbody()->angularVelocity().y, 0.4f, 1e-4);
}

TEST_F(ArcadeKartTest, AKartOverItsLimitGetsNoThrustAndIsNotCutDown) {
    MakeKart();
    // 15 is above the forward limit of 10. With the pedal down the kart must neither gain speed
    // nor be clamped or slowed to the limit.
    SetVelocity({0, 0, 15});
    input->value = {0, 1};
    kart->Step(kDt);
    EXPECT_NEAR(Velocity().z, 15, 1e-4);
}

TEST_F(ArcadeKartTest, LocalSpeedIsTheSignedShareOfTheLimit) {
    MakeKart();
    struct Case {
        Vec3 velocity;
        float expected;
    };
    // Forward speed is measured against 10 and backward speed against 5, so 5 gives 0.5 and -2.5
    // gives -0.5. The last case slides sideways with almost no forward motion and must read 0.
    for (const Case& c : {Case{{0, 0, 5}, 0.5f}, Case{{0, 0, -2.5f}, -0.5f}, Case{{10, 0, 0.05f}, 0}}) {
        SetVelocity(c.velocity);
        EXPECT_NEAR(kart->LocalSpeed(), c.expected, 1e-5);
    }
    // A held kart reports its pedal instead of its speed, so full reverse reads -1 whatever
    // velocity the loop left behind.
    kart->canMove = false;
    input->value = {0, -1};
    kart->Step(kDt);
    EXPECT_FLOAT_EQ(kart->LocalSpeed(), -1);
}

TEST_F(ArcadeKartTest, ABoostLastsItsTimePlusAtMostOneStep) {
    MakeKart();
    StatPowerup boost;
    boost.modifiers.TopSpeed = 5;
    boost.MaxTime = 5;
    kart->AddPowerup(boost);
    int boosted = 0;
    // 5 s at 0.02 s a step is 250 steps. Adding up the step time in floating point may fall just
    // short and allow one more, hence 250 or 251; the remaining steps show the boost has ended.
    for (int i = 0; i < 300; ++i) {
        kart->Step(kDt);
        if (kart->finalStats.TopSpeed == kart->baseStats.TopSpeed + 5) ++boosted;
    }
    EXPECT_GE(boosted, 250);
    EXPECT_LE(boosted, 251);
    EXPECT_TRUE(kart->activePowerupList.empty());

    // Two boosts stack; one already past its time is dropped at the next step without effect.
    kart->AddPowerup(boost);
    kart->AddPowerup(boost);
    StatPowerup spent = boost;
    // 6 is past the MaxTime of 5, so this copy must add nothing: two live boosts give +10, not
    // +15.
    spent.ElapsedTime = 6;
    kart->AddPowerup(spent);
    kart->Step(kDt);
    EXPECT_FLOAT_EQ(kart->finalStats.TopSpeed, kart->baseStats.TopSpeed + 10);
    EXPECT_EQ(kart->activePowerupList.size(), 2u);
}

TEST_F(ArcadeKartTest, GripAndSuspensionOfABoostAreClamped) {
    MakeKart();
    StatPowerup boost;
    // Both modifiers overshoot on purpose, one upwards and one downwards, to reach the two ends of
    // the 0 to 1 range.
    boost.modifiers.Grip = 3;
    boost.modifiers.Suspension = -2;
    kart->AddPowerup(boost);
    kart->Step(kDt);
    EXPECT_FLOAT_EQ(kart->finalStats.Grip, 1);
    EXPECT_FLOAT_EQ(kart->finalStats.Suspension, 0);
}

TEST_F(ArcadeKartTest, AStuckKartGoesBackOnTopOfTheLastGroundItTouched) {
    MakeKart(engine::Quat::Identity(), {0, 1.0f, 0});
    // Resting on its side, a kart neither falls nor touches ground with its wheel rays.
    kart->baseStats.AddedGravity = 0;
    // Never touched ground: a stuck kart stays.
    kart->transform().SetPosition({3, 40, 3});
    kart->rigidbody()->SetUseGravity(false);
    input->value = {0, 1};
    // Pedal pressed while the kart is held and gravity is off: it cannot move, which is the stuck
    // state this test needs.
    kart->canMove = false;
    for (int i = 0; i < 3; ++i)
        rt.Step(kDt);
    EXPECT_GT(kart->transform().position().y, 39);
    EXPECT_EQ(kart->lastGroundCollided(), nullptr);

    // Dropped onto the ground, it remembers it; lifted and stuck, it is put on its top.
    kart->rigidbody()->SetUseGravity(true);
    kart->transform().SetPosition({3, 0.6f, 3});
    // No pedal during the fall, so the kart is not taken for stuck. Thirty steps give it 0.6 s to
    // land and record the ground.
    input->value = {};
    for (int i = 0; i < 30; ++i)
        rt.Step(kDt);
    ASSERT_EQ(kart->lastGroundCollided(), ground);
    kart->rigidbody()->SetUseGravity(false);
    kart->transform().SetPosition({3, 40, 3});
    kart->rigidbody()->SetVelocity({});
    input->value = {0, 1};
    for (int i = 0; i < 3; ++i)
        rt.Step(kDt);
    // The kart was stuck at x = 3, z = 3 and comes back at 0, 0, the ground object's own position,
    // not the spot beneath it.
    EXPECT_NEAR(kart->transform().position().x, 0, 0.01f);
    EXPECT_NEAR(kart->transform().position().z, 0, 0.01f);
    EXPECT_LT(kart->transform().position().y, 1.0f);
}

TEST_F(ArcadeKartTest, ResetKeepsOnlyTheHeading) {
    MakeKart(engine::Quat::Euler(30, 70, 15));
    // Starts pitched, turned and rolled, so a reset that left pitch or roll in place would show in
    // the angles below.
    kart->Reset();
    const Vec3 e = kart->transform().eulerAngles();
    EXPECT_NEAR(std::fmod(e.x + 360, 360), 0, 1e-3);
    EXPECT_NEAR(std::fmod(e.z + 360, 360), 0, 1e-3);
    EXPECT_NEAR(kart->transform().forward().y, 0, 1e-4);
}

TEST_F(ArcadeKartTest, WheelsRollWithTheSpeedAndTheFrontOnesFollowTheSteeringAtTheirDamping) {
    MakeKart();
    auto* animation = kart->gameObject().AddComponent<KartAnimation>();
    animation->kartController = kart;
    animation->frontWheelRadius = 0.25f;
    animation->rearWheelRadius = 0.5f;
    animation->maxSteeringAngle = 30;
    animation->frontLeftWheel.wheelTransform = &wheels[0]->transform();
    animation->rearLeftWheel.wheelTransform = &wheels[2]->transform();
    // Held still, the kart's local speed is its pedal: 0.5 rolls 0.5 x 10 units a second.
    kart->canMove = false;
    input->value = {1, 0.5f};
    rt.Step(kDt);
    // Distance over radius gives radians, and 57.29578 turns them into degrees. 0.1 units in one
    // step is about 22.9 degrees on the 0.25 wheel and 11.5 on the 0.5 wheel.
    const float roll = 0.5f * 10 * kDt * 57.29578f;
    EXPECT_NEAR(animation->frontSpin, roll / 0.25f, 1e-3);
    EXPECT_NEAR(animation->rearSpin, roll / 0.5f, 1e-3);
    // The shown steering moves by at most 10 a second towards the input.
    EXPECT_NEAR(animation->smoothedSteeringInput, 10 * kDt, 1e-5);
    for (int i = 0; i < 10; ++i)
        rt.Step(kDt);
    // At 0.2 a step, full steering is reached after five steps. The extra ones show that it stops
    // at exactly 1.
    EXPECT_FLOAT_EQ(animation->smoothedSteeringInput, 1);
    // The right-hand factor acts first: the wheel spins about its axle, then the spinning wheel is
    // yawed by the steering angle. The reverse order would tilt the axle as it rolls.
    const engine::Quat front =
        engine::Quat::AngleAxis(30, Vec3::Up()) * engine::Quat::AngleAxis(animation->frontSpin, Vec3::Right());
    const engine::Quat rear = engine::Quat::AngleAxis(animation->rearSpin, Vec3::Right());
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(engine::Dot(wheels[0]->transform().localRotation(), front)), 1, 1e-4);
    EXPECT_NEAR(std::fabs(engine::Dot(wheels[2]->transform().localRotation(), rear)), 1, 1e-4);
}

}  // namespace
}  // namespace vexor::testing
