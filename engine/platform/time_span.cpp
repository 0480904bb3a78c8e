#include "engine/platform/time_span.h"

#include <cmath>

namespace engine {

std::int64_t TimeSpan::UnitsToTicks(double value, std::int64_t ticksPerUnit, std::int64_t limit) {
    if (std::isnan(value)) return 0;
    // long double keeps whole ticks exact well past the 10^19 range of DateTime.
    const long double ticks = static_cast<long double>(value) * static_cast<long double>(ticksPerUnit);
    if (ticks >= static_cast<long double>(limit)) return limit;
    if (ticks <= -static_cast<long double>(limit)) return -limit;
    return std::llround(ticks);
}

}  // namespace engine
