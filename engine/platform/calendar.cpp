/*
 * Answers the current local time either from the machine or from a fixed date plus the seconds a
 * clock has run since; the optional `anchor_` decides which.
 */
#include "engine/platform/calendar.h"

#include <chrono>
#include <ctime>

namespace engine {

void Calendar::SetNow(DateTime now) {
    anchor_ = Anchor{now, clock_.Seconds()};
}

DateTime Calendar::Now() const {
    if (!anchor_) return MachineNow();
    // Measuring from the anchor on each call keeps rounding from adding up: set at clock 12.0 and
    // read at 15.5, it adds 3.5 seconds.
    return anchor_->date.AddSeconds(clock_.Seconds() - anchor_->clockSeconds);
}

DateTime Calendar::MachineNow() {
    const auto now = std::chrono::system_clock::now();
    // Flooring keeps the remainder below from going negative, even before 1970.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return DateTime::Zero();
    // A leap second reads as the second before it.
    const auto date = DateTime::TryCreate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                          local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
    if (!date) return DateTime::Zero();
    const auto subSecond = std::chrono::duration_cast<std::chrono::nanoseconds>(now - seconds).count() / 100;
    return date->AddTicks(subSecond);
}

}  // namespace engine
