#pragma once

#include <array>
#include <cstdint>

namespace engine {

/// A seeded source of random numbers (xoshiro256**, seeded through splitmix64).
///
/// The same seed gives the same sequence on every platform and standard library: ranges are derived here from
/// the raw 64-bit output, never through std::uniform_*_distribution. A default-constructed source uses seed 0;
/// the app seeds it (from the time, for play) and tests seed it with a constant. Not thread-safe.
class Random {
public:
    Random() { Seed(0); }
    explicit Random(std::uint64_t seed) { Seed(seed); }

    /// Restarts the sequence of `seed`.
    void Seed(std::uint64_t seed);

    /// A uniform integer in [min, maxExclusive); min itself when maxExclusive <= min. No modulo bias.
    int Range(int min, int maxExclusive);
    /// A uniform float between min and maxInclusive, both included; the bounds may come in either order.
    /// A bound that is not finite answers min.
    float Range(float min, float maxInclusive);
    /// A uniform float in [0, 1], both ends included (24-bit resolution).
    float Value();
    /// The next raw 64-bit output.
    std::uint64_t NextUInt64();

private:
    /// A uniform integer in [0, bound), bound > 0.
    std::uint64_t Below(std::uint64_t bound);

    std::array<std::uint64_t, 4> state_{};
};

}  // namespace engine
