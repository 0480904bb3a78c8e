/*
 * Implements angles and quaternion rotations: building them from axes, Euler angles or directions,
 * reading them back, and blending them. Most operations normalize their inputs or result, and
 * degenerate input such as a zero axis falls back to the identity. Since q and -q are the same
 * rotation, Angle and SlerpUnclamped both allow for the sign. RotateTowards rests on those two.
 */
#include "engine/core/math.h"

namespace engine {

namespace {

float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs a full turn added to become
    // 270.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    // Rounding can land a tiny negative angle on 360 itself.
    return wrapped >= 360.0 ? 0.0f : static_cast<float>(wrapped);
}

/// Any unit vector at right angles to the unit vector `v`.
Vec3 Perpendicular(Vec3 v) {
    // The helper axis must not be nearly parallel to `v`, or the cross product would be close to
    // zero and lose its direction.
    const Vec3 other = std::fabs(v.x) < 0.9f ? Vec3::Right() : Vec3::Up();
    return Cross(v, other).Normalized();
}

}  // namespace

float Angle(Vec3 from, Vec3 to) {
    const float denominator = std::sqrt(from.SqrLength() * to.SqrLength());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
    return std::acos(std::clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRadToDeg;
}

float Angle(Quat a, Quat b) {
    const float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // A quaternion holds half the angle, hence the factor 2. So close to 1 acos is mostly rounding
    // noise, so rotations less than about 0.16 degrees apart count as equal.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Quat Quat::Normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negated comparison so that a NaN length also ends in the identity.
    if (!(n > 1e-12f) || !std::isfinite(n)) return Identity();
    return {x / n, y / n, z / n, w / n};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const Vec3 unit = axis.Normalized();
    if (unit == Vec3{}) return Identity();
    const double half = static_cast<double>(degrees) * kDegToRad * 0.5;
    const auto s = static_cast<float>(std::sin(half));
    return Quat{unit.x * s, unit.y * s, unit.z * s, static_cast<float>(std::cos(half))}.Normalized();
}

Quat Quat::Euler(Vec3 degrees) {
    auto half = [](float angle, double& s, double& c) {
        const double h = static_cast<double>(angle) * kDegToRad * 0.5;
        s = std::sin(h);
        c = std::cos(h);
    };
    double sx, cx, sy, cy, sz, cz;
    half(degrees.x, sx, cx);
    half(degrees.y, sy, cy);
    half(degrees.z, sz, cz);
    // qy * qx * qz, expanded in double so the angles read back exactly.
    const double x = cy * sx * cz + sy * cx * sz;
    const double y = sy * cx * cz - cy * sx * sz;
    const double z = cy * cx * sz - sy * sx * cz;
    const double w = cy * cx * cz + sy * sx * sz;
    return Quat{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)}
        .Normalized();
}

Vec3 Quat::EulerAngles() const {
    const Quat q = Normalized();
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double sinX = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
    const double ax = std::asin(sinX);
    double ay = 0;
    double az = 0;
    if (std::fabs(sinX) < 0.9999995) {
        ay = std::atan2(2.0 * (w * y + x * z), 1.0 - 2.0 * (x * x + y * y));
        az = std::atan2(2.0 * (w * z + x * y), 1.0 - 2.0 * (x * x + z * z));
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same line and only their combination
        // can be recovered. z is left at 0 and y carries it all: Euler angles (90, 30, 10) read
        // back as (90, 20, 0).
        ay = std::atan2(2.0 * (x * z - w * y) * (sinX > 0 ? -1.0 : 1.0), 1.0 - 2.0 * (y * y + z * z));
    }
    return {WrapDegrees(ax * kRadToDeg), WrapDegrees(ay * kRadToDeg), WrapDegrees(az * kRadToDeg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.Normalized();
    if (f == Vec3{}) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    // When `up` is parallel to the view direction, or zero, it gives no right-hand side, so a
    // perpendicular one is chosen.
    if (r == Vec3{}) r = Perpendicular(f);
    const Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f, turned into a quaternion (the larger-diagonal branch keeps precision).
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        // s is four times w, the component recovered first; the identity has trace 3, so s = 4 and
        // w = 1. The other branches do the same with x, y or z, which avoids dividing by a value
        // near zero.
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.Normalized();
    const Vec3 b = to.Normalized();
    if (a == Vec3{} || b == Vec3{}) return Identity();
    const float d = Dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis at right angles.
        const Vec3 axis = Perpendicular(a);
        return Quat{axis.x, axis.y, axis.z, 0};
    }
    const Vec3 c = Cross(a, b);
    // Adding 1 to the cosine halves the angle once normalized: directions 90 degrees apart give a
    // cross product of length 1 and w = 1, which becomes w = 0.707, the cosine of 45 degrees.
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    a = a.Normalized();
    b = b.Normalized();
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {
        // Negating one end keeps its rotation but makes the blend take the shorter way round.
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa = 1.0f - t;
    float wb = t;
    // For nearly equal rotations the sine approaches zero, so the plain linear weights stay in use
    // and the final normalization restores unit length.
    if (cosTheta < 0.9995f) {
        const double theta = std::acos(static_cast<double>(cosTheta));
        const double sinTheta = std::sin(theta);
        wa = static_cast<float>(std::sin((1.0 - t) * theta) / sinTheta);
        wb = static_cast<float>(std::sin(t * theta) / sinTheta);
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Equal rotations would otherwise divide by zero below.
    if (angle == 0.0f) return to.Normalized();
    // The limit becomes a fraction of the whole turn: 30 degrees out of 90 gives t = 1/3. Capping
    // at 1 prevents overshoot, while a negative limit turns away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine
