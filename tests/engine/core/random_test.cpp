/*
 * Checks that the random generator repeats exactly for a given seed and keeps its results inside
 * the requested ranges. The first test compares raw output and bounded draws with fixed values, so
 * a change to the algorithm or to the mapping into a range makes it fail. The other tests draw
 * many values from fixed seeds and check bounds, coverage and averages, so they give the same
 * result on each run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(RandomTest, SameSeedSameSequenceOnEveryPlatform) {
    // Reference output of xoshiro256** seeded through splitmix64 with 42.
    Random random(42);
    EXPECT_EQ(random.NextUInt64(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(random.NextUInt64(), 0x6104d9866d113a7eULL);
    EXPECT_EQ(random.NextUInt64(), 0xae17533239e499a1ULL);

    // Seeding again restarts the sequence, so these draws do not depend on the three taken above.
    random.Seed(42);
    std::array<int, 8> draws{};
    for (int& draw : draws)
        draw = random.Range(0, 100);
    EXPECT_EQ(draws, (std::array<int, 8>{42, 2, 9, 93, 76, 84, 54, 7}));

    Random a(7), b(7), c(8);
    // Single values of two seeds may happen to agree, so one difference in 100 draws is enough.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float va = a.Value();
        EXPECT_EQ(va, b.Value());
        differs |= va != c.Value();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(Random().NextUInt64(), Random(0).NextUInt64());
}

TEST(RandomTest, IntRangeStaysInBoundsAndCoversThem) {
    struct Case {
        int min, maxExclusive;
    };
    const Case cases[] = {{0, 1}, {-3, 3}, {0, 10}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MAX}};
    Random random(1);
    for (const auto& c : cases) {
        // The widest case spans 4294967295 values, which does not fit in an int, so the
        // subtraction is done in long long.
        const long long span = static_cast<long long>(c.maxExclusive) - c.min;
        // Coverage is counted only for spans of up to 10 values, which 2000 draws can be expected
        // to fill. For wider spans the vector stays empty and only the bounds are checked.
        std::vector<int> hits(span <= 10 ? span : 0);
        for (int i = 0; i < 2000; ++i) {
            const int value = random.Range(c.min, c.maxExclusive);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.maxExclusive);
            if (!hits.empty()) ++hits[value - c.min];
        }
        for (std::size_t k = 0; k < hits.size(); ++k)
            EXPECT_GT(hits[k], 0) << c.min + static_cast<int>(k);
    }
    // An empty or reversed range gives min and does not fail.
    for (const auto& [min, max] : {std::pair{5, 5}, std::pair{5, 3}, std::pair{INT_MAX, INT_MIN}})
        EXPECT_EQ(random.Range(min, max), min);
}

TEST(RandomTest, IntRangeIsEven) {
    Random random(3);
    std::array<int, 6> counts{};
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i)
        ++counts[random.Range(0, 6)];
    // Each of the six values should come up 60000 / 6 = 10000 times, give or take 1000.
    for (int count : counts)
        EXPECT_NEAR(count, kDraws / 6, kDraws / 60);
}

TEST(RandomTest, FloatRangeIncludesBothBounds) {
    struct Case {
        float min, max;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {-5, 5}, {2, 1}, {3, 3}, {-1e30f, 1e30f}};
    Random random(5);
    for (const auto& c : cases) {
        // Float bounds may come in either order, unlike the int version, where a reversed range
        // gives min.
        const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
        double sum = 0;
        for (int i = 0; i < 5000; ++i) {
            const float value = random.Range(c.min, c.max);
            ASSERT_GE(value, low) << c.min << " " << c.max;
            ASSERT_LE(value, high) << c.min << " " << c.max;
            sum += value;
        }
        // The average must lie within 5% of the width from the middle. For the range 3 to 3 the
        // allowance is 0, so each draw must be exactly 3.
        EXPECT_NEAR(sum / 5000, (static_cast<double>(low) + high) / 2, (static_cast<double>(high) - low) * 0.05);
    }
    EXPECT_EQ(random.Range(1.0f, std::numeric_limits<float>::infinity()), 1.0f);
    for (int i = 0; i < 10000; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

}  // namespace
}  // namespace engine
