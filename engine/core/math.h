#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

/// Plain value types shared by the runtime and the game; third-party math types never cross engine headers.
///
/// Conventions: angles at this interface are in degrees; +x is right, +y is up and +z is forward, so an object's
/// forward is its rotation applied to (0, 0, 1). Rotations compose like matrices: `a * b` applies `b` first.

inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec2&) const = default;
    constexpr float SqrLength() const { return x * x + y * y; }
    float Length() const { return std::sqrt(SqrLength()); }
    /// The unit vector along this one; zero for a vector too short to have a direction.
    Vec2 Normalized() const {
        const float len = Length();
        return len > 1e-12f ? *this / len : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3 Scale(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    /// The unit vector along this one; zero for a vector too short to have a direction.
    Vec3 Normalized() const {
        const float len = Length();
        return len > 1e-12f ? *this / len : Vec3{};
    }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
/// `v` without its part along `normal` (a unit vector), e.g. a heading with its vertical part dropped.
constexpr Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) { return v - normal * Dot(v, normal); }
/// The unsigned angle between two directions, in degrees (0 when either is zero).
float Angle(Vec3 from, Vec3 to);

/// A half-line: `origin` and a unit `direction`.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Unit quaternion (x, y, z, w) for rotations.
///
/// The building functions (`AngleAxis`, `Euler`, `LookRotation`, `FromToRotation`, `Slerp`, `Normalized`) answer
/// unit quaternions; a product of unit quaternions drifts slowly, so code that accumulates products (transforms,
/// integrators) normalises what it stores.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    /// Rotates a vector.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    /// The opposite rotation (the conjugate, which is the inverse of a unit quaternion).
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
    constexpr bool operator==(const Quat&) const = default;
    /// Unit length; the identity for a zero or non-finite quaternion.
    Quat Normalized() const;

    /// A rotation of `degrees` about `axis` (any length; the identity for a zero axis).
    static Quat AngleAxis(float degrees, Vec3 axis);
    /// Euler angles in degrees: a rotation about z, then about x, then about y (yaw about the world's y is the
    /// outermost: q = qy * qx * qz), the convention of the game's content.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    /// The Euler angles (same convention as `Euler`), each in [0, 360). Looking straight up or down, y and z turn
    /// about the same axis; all of it is answered in y and z is 0.
    Vec3 EulerAngles() const;
    /// The rotation whose forward (+z) is `forward` and whose up lies in the plane of `forward` and `up`.
    /// A zero `forward` answers the identity; an `up` parallel to `forward` picks another up.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    /// The shortest rotation that turns direction `from` onto direction `to` (identity when either is zero).
    static Quat FromToRotation(Vec3 from, Vec3 to);
    /// Spherical interpolation along the shorter arc; `t` clamped to 0..1.
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    /// Turns `from` towards `to` by at most `maxDegrees`.
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
};

constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
/// The angle in degrees between two rotations (0..180).
float Angle(Quat a, Quat b);

// ---- scalars
constexpr float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where `v` lies between `a` and `b`, clamped to 0..1 (0 when `a` equals `b`).
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
/// `current` moved towards `target` by at most `maxDelta` (a negative `maxDelta` moves away).
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
/// `t` wrapped into [0, length).
inline float Repeat(float t, float length) {
    const float r = t - std::floor(t / length) * length;
    return r >= length ? 0.0f : r;
}
/// The shortest signed difference from angle `current` to angle `target`, in degrees, in [-180, 180).
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta >= 180.0f) delta -= 360.0f;
    return delta;
}
/// Angle interpolation along the shorter way round; `t` clamped.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::fabs(delta) <= maxDelta) return current + delta;
    return current + (delta > 0 ? maxDelta : -maxDelta);
}

// ---- vectors
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
/// Where `v`'s projection on the segment from `a` to `b` lies, clamped to 0..1 (0 when `a` equals `b`).
constexpr float InverseLerp(Vec2 a, Vec2 b, Vec2 v) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    return len2 == 0.0f ? 0.0f : Clamp01(Dot(v - a, ab) / len2);
}
constexpr float InverseLerp(Vec3 a, Vec3 b, Vec3 v) {
    const Vec3 ab = b - a;
    const float len2 = Dot(ab, ab);
    return len2 == 0.0f ? 0.0f : Clamp01(Dot(v - a, ab) / len2);
}
/// `current` moved in a straight line towards `target` by at most `maxDistance`.
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistance) {
    const Vec2 d = target - current;
    const float len = d.Length();
    return len <= maxDistance || len == 0.0f ? target : current + d * (maxDistance / len);
}
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    const Vec3 d = target - current;
    const float len = d.Length();
    return len <= maxDistance || len == 0.0f ? target : current + d * (maxDistance / len);
}

}  // namespace engine
