#include "engine/core/random.h"

#include <cmath>

namespace engine {
namespace {

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    // splitmix64 never yields four zero words from one seed, so the state is always valid.
    for (auto& word : state_)
        word = SplitMix64(seed);
}

std::uint64_t Random::NextUInt64() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

std::uint64_t Random::Below(std::uint64_t bound) {
    // Rejection of the short top slice keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t x;
    do
        x = NextUInt64();
    while (x >= limit);
    return x % bound;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
    constexpr std::uint64_t kSteps = (1u << 24) - 1;
    return static_cast<float>(static_cast<double>(NextUInt64() >> 40) / static_cast<double>(kSteps));
}

float Random::Range(float min, float maxInclusive) {
    if (!std::isfinite(min) || !std::isfinite(maxInclusive)) return min;
    const double t = Value();
    const double value = static_cast<double>(min) + t * (static_cast<double>(maxInclusive) - min);
    // Rounding to float may step just past a bound; keep the result between them.
    const float low = min < maxInclusive ? min : maxInclusive;
    const float high = min < maxInclusive ? maxInclusive : min;
    const float result = static_cast<float>(value);
    return result < low ? low : (result > high ? high : result);
}

}  // namespace engine
