/*
 * Moves a capsule character through small box scenes and checks where it ends up, what it reports
 * touching and which trigger events it causes. SetUp places the player on a flat ground; a test
 * adds obstacles, then Walk alternates a runtime step with a controller Move. The controller, not
 * the simulation, carries the player, so position and grounding are the outcome of the last Move.
 * Expected positions follow from the obstacle faces and the capsule radius of 0.5.
 */
#include <cmath>
#include <limits>

#include "physics_fixture.h"

namespace vexor_test {
namespace {

class CharacterTest : public PhysicsFixture {
protected:
    void SetUp() override {
        Ground();
        player = rt.CreateGameObject("Player");
        player->SetTag("Player");
        // Starting 5 cm up keeps the capsule clear of the ground until the first downward move
        // brings it to rest.
        player->transform().SetPosition({0, 0.05f, 0});
        cc = player->AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});  // The object stands at the capsule's feet.
    }
    /// Walks along +x at 5 m/s for `frames` steps, with a gravity move each step as a game's mover adds it.
    void Walk(int frames, Vec3 direction = {1, 0, 0}) {
        for (int i = 0; i < frames; ++i) {
            rt.Step(0.02);
            // At full direction length this is 0.1 m forward and 0.196 m down per step. The
            // constant downward part presses the capsule onto the floor, so grounding is found
            // again in each Move.
            cc->Move(direction * (5.0f * 0.02f) + Vec3{0, -9.8f * 0.02f, 0});
        }
    }
    /// A static ramp rising along +x from the ground at x = 2, `degrees` steep.
    void Ramp(float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        // The centre is chosen so that the low end of the top face lies at (2, 0): half the length
        // along the slope, then half the thickness below it. For 20 degrees that is x = 2 + 4.70 +
        // 0.17 = 6.87 and y = 1.71 - 0.47 = 1.24.
        GameObject* ramp = Box("Ramp", {2 + 5 * std::cos(r) + 0.5f * std::sin(r), 5 * std::sin(r) - 0.5f * std::cos(r), 0},
                               {10, 1, 6});
        ramp->transform().SetRotation(AboutZ(degrees));
    }
    GameObject* player = nullptr;
    CharacterController* cc = nullptr;
};

TEST_F(CharacterTest, StandsOnTheGroundWithGravityMoves) {
    Walk(10, {0, 0, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(cc->collisionFlags() & CollidedBelow);
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.05f);
    EXPECT_GE(player->transform().position().y, 0.0f);
}

TEST_F(CharacterTest, WalksUpAStepAndStopsAtAWall) {
    Box("Step", {4, 0.125f, 0}, {4, 0.25f, 6});  // x 2..6, 25 cm high, below the 30 cm step offset.
    Box("Wall", {6.5f, 1.5f, 0}, {1, 3, 6});     // x 6..7.
    // 150 steps ask for 15 m, far more than the 5.5 m available, so the wall decides the final x.
    Walk(150);
    const Vec3 p = player->transform().position();
    EXPECT_NEAR(p.y, 0.25f, 0.05f);
    EXPECT_GE(p.y, 0.25f);
    EXPECT_NEAR(p.x, 6.0f - 0.5f, 0.06f);
    // The near check allows a small gap; this one forbids sinking into the wall. The y checks
    // above pair up in the same way.
    EXPECT_LE(p.x, 5.5f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(cc->collisionFlags() & CollidedSides);
}

TEST_F(CharacterTest, StopsAtAStepHigherThanItsOffset) {
    Box("Ledge", {4, 0.25f, 0}, {4, 0.5f, 6});
    Walk(80);
    const Vec3 p = player->transform().position();
    // The ledge starts at x = 2, so the capsule's side can reach 2 - 0.5 = 1.5 at most.
    EXPECT_NEAR(p.x, 1.45f, 0.08f);
    EXPECT_LE(p.x, 1.5f);
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
}

TEST_F(CharacterTest, ClimbsASlopeWithinItsLimit) {
    Ramp(20);
    Walk(80);  // To x = 8, on the ramp that ends at x = 11.4.
    const Vec3 p = player->transform().position();
    // A round foot rests slightly above the slope line measured under its centre: 0.5 * (1 / cos
    // 20 - 1) is about 0.03, which the tolerance covers.
    EXPECT_NEAR(p.y, (p.x - 2) * std::tan(20 * 3.14159265f / 180), 0.1f);
    EXPECT_GT(p.x, 7.5f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterTest, DoesNotClimbASlopeAboveItsLimit) {
    Ramp(60);
    Walk(150);
    const Vec3 p = player->transform().position();
    EXPECT_LT(p.y, 0.1f);
    // The round foot meets a 60 degree face before its centre gets there, at about 2 - 0.5 * tan
    // 30 = 1.71.
    EXPECT_LT(p.x, 2.0f);
    cc->SetSlopeLimit(70);
    Walk(60);
    EXPECT_GT(player->transform().position().y, 1.0f);  // The same slope, now within the limit.
}

TEST_F(CharacterTest, TriggersSeeItAndADisabledControllerNeitherMovesNorStaysInside) {
    // The zone covers x 2..4. With its radius the capsule overlaps from x = 1.5 to 4.5, and 60
    // steps carry it to about 6.
    GameObject* zone = Box("Hotspot", {3, 1, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* events = zone->AddComponent<EventRecorder>();
    Walk(60);  // Through the zone and out.
    EXPECT_EQ(events->events, (std::vector<std::string>{"enter Player", "exit Player"}));
    player->transform().SetPosition({3, 0.05f, 0});
    rt.Step(0.02);
    EXPECT_EQ(events->events.back(), "enter Player");
    cc->SetEnabled(false);
    // The exit must come from disabling itself; no step runs between the two lines.
    EXPECT_EQ(events->events.back(), "exit Player");
    EXPECT_EQ(cc->Move({1, 0, 0}), CollidedNone);
    EXPECT_NEAR(player->transform().position().x, 3.0f, 1e-5f);
    EXPECT_FALSE(cc->isGrounded());
    cc->SetEnabled(true);
    cc->Move({0.1f, 0, 0});
    EXPECT_NEAR(player->transform().position().x, 3.1f, 1e-4f);
}

TEST_F(CharacterTest, RefusesNonFiniteMotionAndBadSizes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cc->Move({nan, 0, 0}), CollidedNone);
    EXPECT_TRUE(rt.log().Contains("Move refused: the motion is not finite", LogLevel::Error));
    EXPECT_EQ(player->transform().position().x, 0.0f);
    EXPECT_FALSE(cc->SetRadius(0));
    EXPECT_FALSE(cc->SetSlopeLimit(-5));
    EXPECT_FALSE(cc->SetStepOffset(nan));
    EXPECT_EQ(cc->radius(), 0.5f);
}

TEST_F(CharacterTest, RaysHitItWithItsTag) {
    // The ray at y = 1 passes above the ground and meets the capsule's straight side at x = -0.5.
    auto hit = world.Raycast({-5, 1, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag(), "Player");
    EXPECT_NEAR(hit->point.x, -0.5f, 0.01f);
}

}  // namespace
}  // namespace vexor_test
