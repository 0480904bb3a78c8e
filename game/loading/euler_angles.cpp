#include "game/loading/euler_angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexor {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;

float Wrap(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    // Rounding can land a tiny negative angle on 360 itself.
    return wrapped >= 360.0 ? 0.0f : static_cast<float>(wrapped);
}
}  // namespace

engine::Vec3 ToEulerDegrees(engine::Quat q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double sinX = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
    const double ax = std::asin(sinX);
    double ay = 0;
    double az = 0;
    if (std::fabs(sinX) < 0.9999995) {
        ay = std::atan2(2.0 * (w * y + x * z), 1.0 - 2.0 * (x * x + y * y));
        az = std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (x * x + z * z));
    } else {
        // Looking straight up or down: y and z turn about the same axis; all of it goes to y.
        ay = std::atan2(2.0 * (x * z - w * y) * (sinX > 0 ? -1.0 : 1.0), 1.0 - 2.0 * (y * y + z * z));
    }
    return {Wrap(ax * kDegrees), Wrap(ay * kDegrees), Wrap(az * kDegrees)};
}

engine::Quat FromEulerDegrees(engine::Vec3 degrees) {
    auto axis = [](double angle, int which) {
        const double half = angle / kDegrees / 2;
        const auto s = static_cast<float>(std::sin(half));
        const auto c = static_cast<float>(std::cos(half));
        return which == 0 ? engine::Quat{s, 0, 0, c} : which == 1 ? engine::Quat{0, s, 0, c} : engine::Quat{0, 0, s, c};
    };
    return axis(degrees.y, 1) * axis(degrees.x, 0) * axis(degrees.z, 2);
}

}  // namespace vexor
