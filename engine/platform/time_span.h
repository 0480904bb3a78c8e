#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace engine {

/// A signed length of time in 100-nanosecond ticks, the unit of `DateTime`.
///
/// Arithmetic saturates at the int64 range instead of wrapping, so a far-off sum never turns negative.
class TimeSpan {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    /// A time of day or a plain duration from its parts; any part may be negative or exceed its usual range.
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks_(hours * kTicksPerHour + minutes * kTicksPerMinute + seconds * kTicksPerSecond) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
        : ticks_(days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute + seconds * kTicksPerSecond +
                 milliseconds * kTicksPerMillisecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(); }
    /// From a length in the given unit, rounded to the nearest tick; saturates at the int64 range; NaN gives zero.
    static TimeSpan FromDays(double days) { return FromUnits(days, kTicksPerDay); }
    static TimeSpan FromHours(double hours) { return FromUnits(hours, kTicksPerHour); }
    static TimeSpan FromMinutes(double minutes) { return FromUnits(minutes, kTicksPerMinute); }
    static TimeSpan FromSeconds(double seconds) { return FromUnits(seconds, kTicksPerSecond); }
    static TimeSpan FromMilliseconds(double milliseconds) { return FromUnits(milliseconds, kTicksPerMillisecond); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    /// Whole parts, truncated toward zero like the .NET properties (a negative span has negative parts).
    constexpr int Days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }

    constexpr double TotalDays() const { return static_cast<double>(ticks_) / kTicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / kTicksPerMillisecond; }

    constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(SaturatingAdd(ticks_, other.ticks_)); }
    constexpr TimeSpan operator-(TimeSpan other) const {
        return other.ticks_ == kMin ? TimeSpan(SaturatingAdd(SaturatingAdd(ticks_, kMax), 1))
                                    : TimeSpan(SaturatingAdd(ticks_, -other.ticks_));
    }
    constexpr TimeSpan operator-() const { return TimeSpan(ticks_ == kMin ? kMax : -ticks_); }
    constexpr TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    constexpr TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    /// a + b clamped to the int64 range.
    static constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
        if (b > 0 && a > kMax - b) return kMax;
        if (b < 0 && a < kMin - b) return kMin;
        return a + b;
    }
    /// `value` units of `ticksPerUnit` ticks, rounded to the nearest tick and clamped to [-limit, limit]; NaN is 0.
    static std::int64_t UnitsToTicks(double value, std::int64_t ticksPerUnit, std::int64_t limit = kMax);

private:
    static constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    static TimeSpan FromUnits(double value, std::int64_t ticksPerUnit) {
        return TimeSpan(UnitsToTicks(value, ticksPerUnit));
    }

    std::int64_t ticks_ = 0;
};

}  // namespace engine
