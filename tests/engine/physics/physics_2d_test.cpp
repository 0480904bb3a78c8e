/*
 * Exercises the 2D physics world with a motorised car on a hill and with small scenes for queries,
 * triggers, contacts and refused values. The car tests build a body joined to two wheels, step the
 * runtime and compare poses, including two runs that must match bit for bit. The remaining tests
 * share a fixture with a fresh runtime and world. Queries are asked directly of the world, while
 * contact and trigger events arrive in a recorder component during steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/wheel_joint_2d.h"

namespace vexor_test {
namespace {

using namespace engine;

// Trigger lines carry the other object's name and collision lines its tag, so expected lists mix
// the two. Strings are taken when the event happens and stay readable after the other object has
// gone.
struct Recorder2D : Component, ITriggerListener2D, ICollisionListener2D {
    std::vector<std::string> events;
    std::vector<Collision2D> collisions;
    void OnTriggerEnter2D(Collider2D& o) override { events.push_back("enter " + o.gameObject().name()); }
    void OnTriggerExit2D(Collider2D& o) override { events.push_back("exit " + o.gameObject().name()); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        events.push_back("hit " + c.gameObject().tag());
        // The copy keeps normal and relative velocity available once the callback has returned.
        collisions.push_back(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override { events.push_back("left " + c.gameObject().tag()); }
};

/// Flat ground, then a 15 degree hill from x = 10 up to a plateau at y = 8.
GameObject* Hills(Runtime& rt) {
    GameObject* ground = rt.CreateGameObject("Hills");
    ground->SetTag("Ground");
    // The slope rises 8.04 over 30 m, and atan(8.04 / 30) is 15 degrees. The flat part from -20 to
    // 10 gives the car room to start at x = 0.
    ground->AddComponent<EdgeCollider2D>()->SetPoints({{-20, 0}, {10, 0}, {40, 8.04f}, {90, 8.04f}});
    return ground;
}

struct Car {
    GameObject* body;
    Rigidbody2D* rb;
    std::vector<WheelJoint2D*> joints;
};

/// A hill car: a box body on two sprung, motor-driven wheels.
Car BuildCar(Runtime& rt, float motorSpeed) {
    Car car;
    car.body = rt.CreateGameObject("Car");
    car.body->SetTag("Player");
    car.body->transform().SetPosition({0, 1.3f, 0});
    car.body->AddComponent<BoxCollider2D>()->SetSize({3, 0.6f});
    car.rb = car.body->AddComponent<Rigidbody2D>();
    car.rb->SetMass(10);
    // Lowering the centre of mass makes the car less likely to tip over backwards on the slope.
    car.rb->SetCenterOfMass({0, -0.2f});
    for (float x : {-1.0f, 1.0f}) {
        GameObject* wheel = rt.CreateGameObject(x < 0 ? "RearWheel" : "FrontWheel");
        // With radius 0.5 the wheels just touch the ground at y = 0.
        wheel->transform().SetPosition({x, 0.5f, 0});
        auto* circle = wheel->AddComponent<CircleCollider2D>();
        circle->SetRadius(0.5f);
        circle->SetFriction(1.0f);
        auto* wrb = wheel->AddComponent<Rigidbody2D>();
        auto* joint = car.body->AddComponent<WheelJoint2D>();
        // The joint sits on the car body and needs the wheel's rigidbody as its other end, so that
        // body is created first.
        joint->SetConnectedBody(wrb);
        // The anchor is local to the car body: 1.3 - 0.8 = 0.5 puts it on the wheel's centre, so
        // the joint starts without being pulled out of place.
        joint->SetAnchor({x, -0.8f});
        joint->SetSuspension({0.7f, 4.0f, 90.0f});
        joint->SetMotor({motorSpeed, 1000});
        // Speed 0 switches the motor off, rather than leaving it on with a target of standing
        // still.
        joint->SetUseMotor(motorSpeed != 0);
        car.joints.push_back(joint);
    }
    return car;
}

TEST(HillCar, DrivesUpASlopeWithItsMotor) {
    Runtime rt;
    rt.AddService<PhysicsWorld2D>(rt);
    Hills(rt);
    Car car = BuildCar(rt, 720);
    // Checked before stepping, because an unconnected joint would let the wheels roll off and make
    // the later failures hard to read.
    ASSERT_TRUE(car.joints[0]->IsConnected());
    for (int i = 0; i < 400; ++i) rt.Step(0.02);  // 8 s.
    const Vec3 p = car.body->transform().position();
    // The hill starts at x = 10, so x above 20 means at least 10 m of climbing. The ground there
    // is at 10 * 0.268 = 2.7, with the body riding above it.
    EXPECT_GT(p.x, 20.0f);
    EXPECT_GT(p.y, 3.0f);
    EXPECT_GT(car.joints[1]->jointSpeed(), 300.0f);  // Positive: rolling towards +x.
    EXPECT_LT(std::fabs(car.rb->rotation()), 30.0f);  // Still on its wheels.
}

TEST(HillCar, WithoutTheMotorItStaysPut) {
    Runtime rt;
    rt.AddService<PhysicsWorld2D>(rt);
    Hills(rt);
    Car car = BuildCar(rt, 0);
    for (int i = 0; i < 200; ++i) rt.Step(0.02);
    // The start lies on the flat part, so nothing but the springs should move the car. The wider y
    // tolerance leaves room for them to sag.
    EXPECT_NEAR(car.body->transform().position().x, 0.0f, 0.2f);
    EXPECT_NEAR(car.body->transform().position().y, 1.3f, 0.4f);  // Settled on its springs.
}

std::vector<float> RunCar(int steps) {
    // A new runtime per call means that two runs share no state; any difference must come from the
    // simulation itself.
    Runtime rt;
    rt.AddService<PhysicsWorld2D>(rt);
    Hills(rt);
    Car car = BuildCar(rt, 600);
    std::vector<float> out;
    for (int i = 0; i < steps; ++i) {
        // One torque kick in mid-run disturbs the car, so the comparison also covers an input
        // applied between steps. Runs of 300 steps or fewer never reach it.
        if (i == 300) car.rb->AddTorque(-50, ForceMode2D::Impulse);
        rt.Step(0.02);
    }
    for (GameObject* o : rt.Objects()) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        // In 2D a pose is x, y and a turn about z, so z and w are the quaternion parts that
        // change. The ground, the body and the two wheels give 4 * 4 = 16 floats.
        out.insert(out.end(), {p.x, p.y, q.z, q.w});
    }
    return out;
}

TEST(HillCar, SameInputsGiveBitIdenticalPosesOver1000Steps) {
    const auto a = RunCar(1000), b = RunCar(1000);
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, and equal
    // NaN patterns would not fail by themselves.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

TEST(HillCar, NothingMovesAtTimeScaleZero) {
    Runtime rt;
    rt.AddService<PhysicsWorld2D>(rt);
    // No ground is created, so a single step with time running would let the car fall and break
    // the exact comparison.
    Car car = BuildCar(rt, 720);
    rt.time().timeScale = 0;
    for (int i = 0; i < 30; ++i) rt.Step(0.02);
    EXPECT_EQ(car.body->transform().position().y, 1.3f);
}

class World2DTest : public ::testing::Test {
protected:
    Runtime rt;
    // Must stay below rt: members are initialised in order of declaration, and this one uses the
    // runtime. It refers to a service that the runtime holds.
    PhysicsWorld2D& world = rt.AddService<PhysicsWorld2D>(rt);
    GameObject* Box(std::string name, Vec2 at, Vec2 size, int layer = 0) {
        GameObject* o = rt.CreateGameObject(std::move(name));
        o->SetLayer(layer);
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        return o;
    }
};

TEST_F(World2DTest, PointPickAndShortRaysAgainstALayer) {
    // Button covers -1..1 and lies inside Panel, which covers -3..3. Where they overlap, the layer
    // mask alone decides which of them is found.
    Box("Button", {0, 0}, {2, 2}, 5);
    Box("Panel", {0, 0}, {6, 6}, 0);
    Box("Far", {10, 0}, {1, 1}, 5);
    struct Case {
        Vec2 point;
        LayerMask mask;
        const char* expected;
    };
    // The point (2.5, 0) is on Panel but off Button, so it finds nothing on layer 5 and Panel on
    // all layers. A null name stands for no hit.
    const Case picks[] = {{{0.5f, 0.5f}, LayerBit(5), "Button"},
                          {{2.5f, 0}, LayerBit(5), nullptr},
                          {{2.5f, 0}, kAllLayers, "Panel"},
                          {{0.5f, 0.5f}, LayerBit(0), "Panel"},
                          {{20, 20}, kAllLayers, nullptr}};
    for (const Case& c : picks) {
        Collider2D* hit = world.OverlapPoint(c.point, c.mask);
        if (!c.expected) {
            EXPECT_EQ(hit, nullptr) << c.point.x;
            continue;
        }
        ASSERT_NE(hit, nullptr) << c.expected;
        EXPECT_EQ(hit->gameObject().name(), c.expected);
    }
    auto ray = world.Raycast({4, 0}, {1, 0}, 10, LayerBit(5));
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->gameObject().name(), "Far");
    // Far begins at x = 9.5, and 9.5 - 4 = 5.5. The ray of length 5 below stops at x = 9, short of
    // it.
    EXPECT_NEAR(ray->distance, 5.5f, 1e-4f);
    EXPECT_NEAR(ray->normal.x, -1.0f, 1e-4f);
    EXPECT_FALSE(world.Raycast({4, 0}, {1, 0}, 5, LayerBit(5)));  // Too short.
    EXPECT_FALSE(world.Raycast({4, 0}, {1, 0}, 10, LayerBit(3)));
}

TEST_F(World2DTest, ConcavePolygonsKeepTheirNotch) {
    GameObject* u = rt.CreateGameObject("U");
    // The outline is a U with an opening at x 1..2 above y = 1. A convex hull around these points
    // would fill it, so the last probe tells a proper decomposition from a hull.
    ASSERT_TRUE(u->AddComponent<PolygonCollider2D>()->SetPoints(
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}));
    EXPECT_NE(world.OverlapPoint({0.5f, 2.5f}), nullptr);
    EXPECT_NE(world.OverlapPoint({2.5f, 2.5f}), nullptr);
    EXPECT_NE(world.OverlapPoint({1.5f, 0.5f}), nullptr);
    EXPECT_EQ(world.OverlapPoint({1.5f, 2.0f}), nullptr);  // Inside the notch.
}

TEST_F(World2DTest, TriggersAndContactsByTag) {
    GameObject* ground = Box("Ground", {0, -0.5f}, {20, 1});
    ground->SetTag("Ground");
    // Milk hangs at y 2.5..3.5 in the path of the falling rock. As a trigger it reports the pass
    // without slowing the rock.
    GameObject* item = Box("Milk", {0, 3}, {1, 1});
    item->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto* itemEvents = item->AddComponent<Recorder2D>();
    GameObject* rock = rt.CreateGameObject("Rock");
    rock->SetTag("Rock");
    rock->transform().SetPosition({0, 6, 0});
    rock->AddComponent<CircleCollider2D>();
    rock->AddComponent<Rigidbody2D>();
    auto* rockEvents = rock->AddComponent<Recorder2D>();
    // Three seconds are plenty: a fall of 5.5 m takes about 1.1 s under normal gravity, and the
    // rest lets the rock settle.
    for (int i = 0; i < 150; ++i) rt.Step(0.02);
    EXPECT_EQ(itemEvents->events, (std::vector<std::string>{"enter Rock", "exit Rock"}));
    EXPECT_EQ(rockEvents->events, (std::vector<std::string>{"enter Milk", "exit Milk", "hit Ground"}));
    // Settling on the ground must not count as new contacts, so one enter is expected for the
    // whole stay.
    ASSERT_EQ(rockEvents->collisions.size(), 1u);
    EXPECT_GT(rockEvents->collisions[0].normal.y, 0.9f);
    // Seen from the rock, the velocity points down. A free fall from 6 to 0.5 arrives at roughly
    // 10 m/s, well beyond the limit of 5.
    EXPECT_LT(rockEvents->collisions[0].relativeVelocity.y, -5.0f);
    EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);
    rock->transform().SetPosition({0, 10, 0});  // Lifted off the ground: the contact ends.
    rt.Step(0.02);
    EXPECT_EQ(rockEvents->events.back(), "left Ground");
}

TEST_F(World2DTest, DestroyingAContactGivesItsExit) {
    GameObject* finish = Box("Finish", {0, 0}, {4, 4});
    finish->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    auto* events = finish->AddComponent<Recorder2D>();
    GameObject* car = rt.CreateGameObject("Car");
    car->AddComponent<CircleCollider2D>();
    // Without gravity the car stays inside the zone, so the exit can come only from its
    // destruction.
    car->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    rt.Step(0.02);
    rt.Destroy(car);
    rt.Step(0.02);
    // The additional step shows that the exit is not reported a second time.
    rt.Step(0.02);
    EXPECT_EQ(events->events, (std::vector<std::string>{"enter Car", "exit Car"}));
}

TEST_F(World2DTest, KinematicBodiesIgnoreForcesAndMoveByVelocity) {
    GameObject* o = Box("Lift", {0, 0}, {1, 1});
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetIsKinematic(true);
    rb->AddForce({100, 0});
    rb->SetVelocity({0, 2});
    for (int i = 0; i < 50; ++i) rt.Step(0.02);
    // 50 steps are 1 s, so 2 m/s gives y = 2. Gravity would have pulled this value down, and the
    // push along x must leave no trace.
    EXPECT_NEAR(o->transform().position().y, 2.0f, 1e-3f);
    EXPECT_NEAR(o->transform().position().x, 0.0f, 1e-6f);
}

TEST_F(World2DTest, BadValuesAreRefusedWithAClearLogLine) {
    GameObject* o = rt.CreateGameObject("Thing");
    auto* box = o->AddComponent<BoxCollider2D>();
    auto* circle = o->AddComponent<CircleCollider2D>();
    auto* poly = o->AddComponent<PolygonCollider2D>();
    auto* edge = o->AddComponent<EdgeCollider2D>();
    auto* rb = o->AddComponent<Rigidbody2D>();
    auto* joint = o->AddComponent<WheelJoint2D>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<bool()> set;
        const char* logged;
    };
    // A refusal has three visible parts: the setter returns false, an error states the reason, and
    // the line names the object. In the crossing outline the last edge, from (2, 3) back to (0,
    // 0), cuts the second edge at (1, 1.5).
    const Case cases[] = {
        {"zero box", [&] { return box->SetSize({0, 1}); }, "size must be positive and finite"},
        {"negative circle", [&] { return circle->SetRadius(-2); }, "radius must be positive"},
        {"two-point polygon", [&] { return poly->SetPoints({{0, 0}, {1, 0}}); }, "at least 3 points"},
        {"crossing outline", [&] { return poly->SetPoints({{0, 0}, {4, 0}, {0, 2}, {2, 3}}); }, "crosses itself"},
        {"flat polygon", [&] { return poly->SetPoints({{0, 0}, {1, 0}, {2, 0}}); }, "no area"},
        {"repeated edge point", [&] { return edge->SetPoints({{0, 0}, {0, 0}, {1, 0}}); }, "5 mm apart"},
        {"nan edge", [&] { return edge->SetPoints({{0, 0}, {nan, 1}}); }, "must be finite"},
        {"zero mass", [&] { return rb->SetMass(-1); }, "mass must be positive"},
        {"negative torque limit", [&] { return joint->SetMotor({10, -1}); }, "maximum torque"},
    };
    for (const Case& c : cases) {
        // Clearing first ties the log line to this case; the message of an earlier one could
        // otherwise satisfy the check.
        rt.log().Clear();
        EXPECT_FALSE(c.set()) << c.what;
        EXPECT_TRUE(rt.log().Contains(c.logged, LogLevel::Error)) << c.what;
        EXPECT_TRUE(rt.log().Contains("on 'Thing'")) << c.what;
    }
    // The transform accepts the value, so it is the physics step that has to notice it.
    o->transform().SetPosition({nan, 0, 0});
    rt.Step(0.02);
    rt.Step(0.02);
    EXPECT_TRUE(rt.log().Contains("'Thing' has a non-finite pose", LogLevel::Error));
    EXPECT_EQ(world.OverlapPoint({nan, 0}), nullptr);
    // A zero direction cannot be normalised, so the ray reports no hit.
    EXPECT_FALSE(world.Raycast({0, 0}, {0, 0}, 1));
}

}  // namespace
}  // namespace vexor_test
