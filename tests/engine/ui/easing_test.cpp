/*
 * Checks the named easing functions and the keyed easing curve. Each table row feeds one ease to
 * the same parameterised test, which compares the middle of the curve with a tolerance and the
 * ends exactly. The curve test then builds small curves by hand and reads them between, on and
 * outside their keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/easing.h"

namespace engine::test {
namespace {

struct EaseRow {
    Ease ease;
    float at[5];  // t = 0, 0.25, 0.5, 0.75, 1
};

class EaseValues : public ::testing::TestWithParam<EaseRow> {};

TEST_P(EaseValues, MatchTheCurveAndPinTheEnds) {
    const EaseRow& row = GetParam();
    const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    // Exact comparison on purpose: a tween that finishes must land on its target, so the ends may
    // carry no rounding error.
    EXPECT_EQ(ApplyEase(row.ease, 0), 0.0f);
    EXPECT_EQ(ApplyEase(row.ease, 1), 1.0f);
    // The loop skips i = 0 and i = 4, since the ends are checked exactly above.
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(ApplyEase(row.ease, ts[i]), row.at[i], 1e-5) << "t = " << ts[i];
    // Outside 0..1 (a tween never asks, but a curve key or a bad caller may) the ends hold.
    EXPECT_EQ(ApplyEase(row.ease, -0.5f), 0.0f);
    EXPECT_EQ(ApplyEase(row.ease, 1.5f), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp could let it through; it must read as
    // the start.
    EXPECT_EQ(ApplyEase(row.ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// InSine at 0.5 is 1 - cos(pi / 4) = 0.292893. OutBack passes 1 before it comes back, so results
// must not be clamped to 0..1.
INSTANTIATE_TEST_SUITE_P(All, EaseValues,
                         ::testing::Values(EaseRow{Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
                                           EaseRow{Ease::InSine, {0, 0.07612f, 0.292893f, 0.617317f, 1}},
                                           EaseRow{Ease::OutSine, {0, 0.382683f, 0.707107f, 0.92388f, 1}},
                                           EaseRow{Ease::InOutSine, {0, 0.146447f, 0.5f, 0.853553f, 1}},
                                           EaseRow{Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
                                           EaseRow{Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
                                           EaseRow{Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
                                           EaseRow{Ease::OutBack, {0, 0.81741f, 1.087697f, 1.064137f, 1}}),
                         [](const auto& info) { return std::string(ToString(info.param.ease)); });

TEST(EaseCurve, JoinsKeysWithStraightLinesAndHoldsItsEnds) {
    // Keys out of order and one unusable key: the curve sorts and drops.
    const EaseCurve curve{{1, 1}, {0, 0}, {0.5f, 0.8f}, {std::numeric_limits<float>::quiet_NaN(), 5}};
    ASSERT_EQ(curve.keys().size(), 3u);
    // Halfway between (0, 0) and (0.5, 0.8), hence 0.4; the next line is halfway from 0.8 to 1.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.4f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 0.9f);
    EXPECT_EQ(curve.Evaluate(0.5f), 0.8f);
    EXPECT_EQ(curve.Evaluate(-1), 0.0f);
    EXPECT_EQ(curve.Evaluate(2), 1.0f);

    // Two keys share a time, so sorting must keep their given order; swapped, 0.49 would read
    // about 0.98.
    const EaseCurve step{{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}};  // a jump at the middle
    EXPECT_EQ(step.Evaluate(0.49f), 0.0f);
    EXPECT_EQ(step.Evaluate(0.51f), 1.0f);

    // A curve without keys returns its input unchanged, and one with a single key returns that
    // key's value.
    EXPECT_EQ(EaseCurve{}.Evaluate(0.3f), 0.3f);
    EXPECT_EQ((EaseCurve{{0.2f, 7}}.Evaluate(0.9f)), 7.0f);
}

}  // namespace
}  // namespace engine::test
