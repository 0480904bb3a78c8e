/*
 * Checks the quaternion, angle, interpolation and matrix functions against known results. Most
 * tests walk a table of cases, and where a case is hard to recognise from the failure alone, a
 * trace prints its inputs. Expected values are either written out or built a second way, such as a
 * product of single-axis turns. Rotations are compared as rotations and not number by number,
 * because a quaternion and its negative turn things alike. Exact equality is used where a function
 * must return a fixed answer, such as the identity for unusable input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/math.h"
#include "tests/engine/core/vec_near.h"

namespace engine {
namespace {

/// Two quaternions for the same rotation (q and -q) compare equal.
void ExpectSameRotation(Quat a, Quat b, float eps = 1e-4f) {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and its sign flips between q and -q. Near 1 the cosine is flat, so an eps of 1e-4 still
    // accepts about 1.6 degrees of difference.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, eps);
}

// Length of the quaternion, which is 1 for a proper rotation.
float Norm(Quat q) {
    return std::sqrt(Dot(q, q));
}

TEST(Euler, AnglesReadBackAndFollowTheZXYOrder) {
    // The angles lie in 0 to 360, with x below 90 or above 270, so EulerAngles can give back the
    // same three numbers and not another triple for the same rotation. The rows with x at 89 and
    // 271 sit one degree from the poles.
    const std::vector<Vec3> cases = {{0, 0, 0},      {0, 90, 0},   {30, 0, 0},    {10, 200, 45},
                                     {350, 15, 300}, {89, 10, 20}, {271, 180, 5}, {0, 0, 359.5f}};
    for (const Vec3 angles : cases) {
        SCOPED_TRACE(testing::Message() << angles.x << " " << angles.y << " " << angles.z);
        const Quat q = Quat::Euler(angles);
        EXPECT_NEAR(Norm(q), 1.0f, 1e-6f);
        ExpectNear(q.EulerAngles(), angles, 2e-3f);
        // z first, then x, then y: yaw about the world's y is the outermost turn.
        const Quat composed = Quat::AngleAxis(angles.y, Vec3::Up()) * Quat::AngleAxis(angles.x, Vec3::Right()) *
                              Quat::AngleAxis(angles.z, Vec3::Forward());
        ExpectSameRotation(q, composed);
    }
    // Fixes the sign of yaw: a turn of +90 about y takes forward to the right, not to the left.
    ExpectNear(Quat::Euler({0, 90, 0}) * Vec3::Forward(), Vec3::Right());
    ExpectNear(Quat::Euler({90, 0, 0}) * Vec3::Forward(), -Vec3::Up());  // pitching by +90 looks down
}

TEST(Euler, StraightUpOrDownPutsTheTurnInY) {
    // At x = 90 degrees y and z turn about the same axis: the rotation is kept, answered in y alone.
    const Quat q = Quat::Euler({90, 30, 40});
    const Vec3 back = q.EulerAngles();
    EXPECT_NEAR(back.x, 90, 1e-2);
    EXPECT_NEAR(back.z, 0, 1e-3);
    ExpectSameRotation(Quat::Euler(back), q, 1e-3f);
}

TEST(LookRotation, PointsForwardAtTheDirectionWithUpKeptUpright) {
    struct Case {
        Vec3 forward, up;
    };
    // Some directions are not of unit length, such as (0, 0, -5), so the result is compared with
    // the normalised direction.
    const std::vector<Case> cases = {{{0, 0, 1}, {0, 1, 0}},       {{1, 0, 0}, {0, 1, 0}},     {{0, 0, -5}, {0, 1, 0}},
                                     {{1, 1, 1}, {0, 1, 0}},       {{-3, 0.5f, 2}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                                     {{0.2f, -1, 0.1f}, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward.x << " " << c.forward.y << " " << c.forward.z);
        const Quat q = Quat::LookRotation(c.forward, c.up);
        EXPECT_NEAR(Norm(q), 1.0f, 1e-5f);
        ExpectNear(q * Vec3::Forward(), c.forward.Normalized());
        // The rotated up lies in the plane of forward and the given up, on the up side.
        const Vec3 up = q * Vec3::Up();
        // The cross product is the normal of the plane through forward and the given up, so a dot
        // product of 0 means the rotated up lies in that plane. The next check rules out the
        // upside-down answer, with a little room for rounding.
        EXPECT_NEAR(Dot(up, Cross(c.forward, c.up).Normalized()), 0, 1e-4);
        EXPECT_GT(Dot(up, c.up), -1e-4f);
    }
    // Up parallel to forward still gives a rotation that looks the right way; zero gives the identity.
    ExpectNear(Quat::LookRotation({0, 1, 0}, {0, 1, 0}) * Vec3::Forward(), {0, 1, 0});
    EXPECT_EQ(Quat::LookRotation({}), Quat::Identity());
}

// Opposite directions have no single turning axis, so the test does not expect a particular
// quaternion. It checks where the direction ends up and that the turn is no larger than needed.
TEST(FromToRotation, TurnsOneDirectionOntoTheOtherTheShortWay) {
    struct Case {
        Vec3 from, to;
        // The size of the whole turn. Comparing it catches a rotation that reaches the target the
        // long way round or with an added twist.
        float degrees;
    };
    const std::vector<Case> cases = {{{1, 0, 0}, {0, 1, 0}, 90},
                                     {{0, 0, 2}, {0, 0, 7}, 0},
                                     {{1, 0, 0}, {-1, 0, 0}, 180},
                                     {{0, 1, 0}, {0, -3, 0}, 180},
                                     {{1, 2, 3}, {-2, 0.5f, 1}, Angle(Vec3{1, 2, 3}, Vec3{-2, 0.5f, 1})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << " " << c.to.y << " " << c.to.z);
        const Quat q = Quat::FromToRotation(c.from, c.to);
        EXPECT_NEAR(Norm(q), 1.0f, 1e-5f);
        ExpectNear(q * c.from.Normalized(), c.to.Normalized());
        EXPECT_NEAR(Angle(Quat::Identity(), q), c.degrees, 1e-2);
    }
    // A zero vector has no direction to turn from, so the answer is the identity.
    EXPECT_EQ(Quat::FromToRotation({}, {1, 0, 0}), Quat::Identity());
}

TEST(DeltaAngle, IsTheShortestSignedDifference) {
    struct Case {
        float current, target, delta;
    };
    // Whole turns drop out: from 1080 to -45 is -1125, and adding 1080 gives -45. An exact half
    // turn is answered as -180, for 0 to 180 as well as for 0 to 540.
    const std::vector<Case> cases = {{0, 90, 90},    {90, 0, -90},   {350, 10, 20},    {10, 350, -20}, {0, 180, -180},
                                     {0, 540, -180}, {-720, 30, 30}, {1080, -45, -45}, {179, -179, 2}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4) << c.current << " " << c.target;
    // The result continues from the starting angle and is not wrapped: half of the +20 from 350
    // gives 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4);
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4);
    // The limit of 50 exceeds the remaining 20, so the move stops at 350 + 20 = 370, which is the
    // same heading as 10.
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 50), 370, 1e-4);
}

TEST(Slerp, EndsAreExactAndTheMidpointHalvesTheAngle) {
    const Quat a = Quat::Euler({0, 10, 0});
    const Quat b = Quat::Euler({0, 130, 0});
    ExpectSameRotation(Quat::Slerp(a, b, 0), a, 1e-6f);
    ExpectSameRotation(Quat::Slerp(a, b, 1), b, 1e-6f);
    // Halfway from 10 to 130 is 10 + 120 / 2 = 70.
    ExpectSameRotation(Quat::Slerp(a, b, 0.5f), Quat::Euler({0, 70, 0}));
    ExpectSameRotation(Quat::Slerp(a, b, 7), b, 1e-6f);  // clamped
    // Across the double cover it still takes the short way: from 170 to -170 passes 180.
    const Quat c = Quat::Euler({0, 170, 0});
    // Multiplying by the negated identity flips the sign of all four parts and keeps the rotation.
    // The short way from 170 to -170 is 20 degrees, so the midpoint is 180 and not 0.
    const Quat d = Quat{-0.0f, -0.0f, -0.0f, -1.0f} * Quat::Euler({0, -170, 0});
    ExpectSameRotation(Quat::Slerp(c, d, 0.5f), Quat::Euler({0, 180, 0}));
    // Nearly equal inputs stay finite and unit.
    const Quat e = Quat::Slerp(a, Quat::Euler({0, 10.0001f, 0}), 0.5f);
    // Slerp's usual weights divide by the sine of the angle between the inputs, which is almost
    // zero when they are 0.0001 degrees apart.
    EXPECT_NEAR(Norm(e), 1, 1e-6);
    EXPECT_NEAR(Angle(Quat::RotateTowards(a, b, 30), a), 30, 1e-2);
}

TEST(Quat, NormalisingRepairsDriftAndRefusesGarbage) {
    Quat q = Quat::Euler({3, 7, 11});
    // Multiplying the same turn in 10000 times lets rounding errors build up in the length, which
    // Normalized must bring back to 1.
    Quat acc = Quat::Identity();
    for (int i = 0; i < 10000; ++i)
        acc = acc * q;
    EXPECT_NEAR(Norm(acc.Normalized()), 1, 1e-6);
    EXPECT_EQ(Quat(0, 0, 0, 0).Normalized(), Quat::Identity());
    // NaN spreads through a plain division by the length, so such input has to be recognised and
    // replaced by the identity.
    EXPECT_EQ(Quat(NAN, 0, 0, 1).Normalized(), Quat::Identity());
    EXPECT_EQ(Quat::AngleAxis(45, {}), Quat::Identity());
    // An axis of length 5 gives the same quarter turn as one of length 1: only its direction
    // counts.
    ExpectNear(Quat::AngleAxis(90, {0, 5, 0}) * Vec3::Forward(), Vec3::Right());
}

TEST(ScalarAndVectorHelpers, ClampAndStopAtTheTarget) {
    EXPECT_EQ(Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_EQ(Lerp(2.0f, 4.0f, 2.0f), 4.0f);
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // Equal bounds leave nothing to divide by, and the answer is 0.
    EXPECT_EQ(InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(MoveTowards(1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(MoveTowards(1.0f, -2.0f, 0.5f), 0.5f);
    ExpectNear(Lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 0.25f), {0.5f, 1, 1.5f});
    EXPECT_EQ(Lerp(Vec2{0, 0}, Vec2{2, 4}, -1), (Vec2{0, 0}));
    // The vector form measures how far along the segment the point lies. The 9s in y and z are at
    // right angles to it and do not count, so 2.5 / 10 gives 0.25.
    EXPECT_NEAR(InverseLerp(Vec3{0, 0, 0}, Vec3{10, 0, 0}, Vec3{2.5f, 9, 9}), 0.25f, 1e-6);
    // The point lies at 8 / 4 = 2 along the segment, which is clamped to 1.
    EXPECT_NEAR(InverseLerp(Vec2{0, 0}, Vec2{0, 4}, Vec2{0, 8}), 1.0f, 1e-6);
    // The distance is 5, so a step of 2.5 covers half the way. In the next line a step of 9 would
    // overshoot, and the target itself is returned.
    ExpectNear(MoveTowards(Vec3{0, 0, 0}, Vec3{3, 4, 0}, 2.5f), {1.5f, 2, 0});
    EXPECT_EQ(MoveTowards(Vec2{0, 0}, Vec2{3, 4}, 9), (Vec2{3, 4}));
    EXPECT_NEAR(Angle(Vec3{1, 0, 0}, Vec3{0, 0, 3}), 90, 1e-4);
    EXPECT_EQ(Vec3{}.Normalized(), Vec3{});
}

TEST(Mat4, InverseUndoesTheMatrix) {
    // Besides plain poses the table has uneven scales, a mirrored x axis and two projections, so
    // an inverse that only handled rotation and translation would fail.
    const std::vector<Mat4> cases = {
        Mat4::TRS({1, 2, 3}, Quat::Euler({10, 20, 30}), {1, 1, 1}),
        Mat4::TRS({-5, 0, 9}, Quat::Euler({0, 135, 0}), {2, 0.5f, 3}),
        Mat4::TRS({0, 0, 0}, Quat::Euler({80, 5, 190}), {-1, 1, 1}),
        Mat4::Perspective(60, 16.0f / 9, 0.3f, 1000) * Mat4::TRS({0, -1, -10}, Quat::Euler({5, 0, 0}), {1, 1, 1}),
        Mat4::Orthographic(5, 1.5f, 0.1f, 100),
    };
    for (const Mat4& m : cases) {
        Mat4 inverse;
        ASSERT_TRUE(m.TryInverse(inverse));
        const Mat4 product = m * inverse;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product.m[i], Mat4::Identity().m[i], 1e-4) << i;
    }
    Mat4 out;
    // A scale of 0 flattens y, so the determinant is 0 and no inverse exists. TryInverse reports
    // this, while Inverse falls back to the identity.
    EXPECT_FALSE(Mat4::Scale({1, 0, 1}).TryInverse(out));
    EXPECT_EQ(Mat4::Scale({1, 0, 1}).Inverse(), Mat4::Identity());
}

TEST(Mat4, ComposesAndMapsPointsAndDirections) {
    const Mat4 m = Mat4::TRS({10, 0, 0}, Quat::Euler({0, 90, 0}), {2, 2, 2});
    ExpectNear(m.MultiplyPoint3x4({0, 0, 1}), {12, 0, 0});  // scaled, turned onto +x, moved
    // A direction is scaled and turned but not moved, so the 10 in x does not appear.
    ExpectNear(m.MultiplyVector({0, 0, 1}), {2, 0, 0});
    const Mat4 same = Mat4::Translate({10, 0, 0}) * Mat4::Rotate(Quat::Euler({0, 90, 0})) * Mat4::Scale({2, 2, 2});
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], same.m[i], 1e-6) << i;
    // The determinant is the change in volume: 2 * 2 * 2 = 8, whatever the rotation and position.
    EXPECT_NEAR(m.Determinant(), 8, 1e-4);
    ExpectNear(m.Transposed().Transposed().GetPosition(), {10, 0, 0});
}

TEST(Mat4, DecomposeGivesBackTheParts) {
    struct Case {
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
    };
    // A mirror could be read as a flip of any axis combined with another rotation, so the mirrored
    // row puts its minus on x, where Decompose reports it. In the last row y is flattened, and the
    // two remaining axes must settle the rotation.
    const std::vector<Case> cases = {{{1, 2, 3}, {10, 20, 30}, {1, 1, 1}},
                                     {{-4, 0, 8}, {0, 250, 0}, {2, 3, 0.5f}},
                                     {{0, 0, 0}, {45, 0, 10}, {-2, 1, 1}},
                                     {{5, 5, 5}, {0, 90, 0}, {1, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        const Quat rotation = Quat::Euler(c.euler);
        Vec3 p, s;
        Quat q;
        ASSERT_TRUE(Mat4::TRS(c.position, rotation, c.scale).Decompose(p, q, s));
        ExpectNear(p, c.position);
        ExpectNear(s, c.scale);
        ExpectSameRotation(q, rotation);
    }
    Vec3 p, s;
    Quat q;
    // A perspective matrix cannot be written as position, rotation and scale, so it is refused.
    // One NaN element is enough to refuse as well.
    EXPECT_FALSE(Mat4::Perspective(60, 1, 0.1f, 10).Decompose(p, q, s));
    Mat4 bad;
    bad.m[0] = NAN;
    EXPECT_FALSE(bad.Decompose(p, q, s));
}

}  // namespace
}  // namespace engine
