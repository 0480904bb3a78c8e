#pragma once

#include <array>

#include "engine/core/math.h"

namespace engine {

/// A 4x4 matrix of floats, column-major (`m[column * 4 + row]`), acting on column vectors: `a * b` applies `b`
/// first, and a point is (x, y, z, 1). The layout is the one a graphics API takes as it is.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 Identity() { return {}; }
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    constexpr bool operator==(const Mat4&) const = default;

    static Mat4 Translate(Vec3 t);
    static Mat4 Rotate(Quat q);
    static Mat4 Scale(Vec3 s);
    /// Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    /// A right-handed perspective projection for a camera looking down -z, depth mapped to -1..1 (the usual
    /// graphics-API convention). `fovYDegrees` is the vertical field of view.
    static Mat4 Perspective(float fovYDegrees, float aspect, float near, float far);
    /// The orthographic counterpart: `halfHeight` is half the view's height in world units.
    static Mat4 Orthographic(float halfHeight, float aspect, float near, float far);

    Mat4 operator*(const Mat4& o) const;
    /// The general inverse; false (and `out` untouched) for a singular matrix.
    bool TryInverse(Mat4& out) const;
    /// The general inverse; a singular matrix answers the identity.
    Mat4 Inverse() const;
    Mat4 Transposed() const;
    float Determinant() const;

    /// An affine point: the 3x4 part applied, no division.
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    /// A point through the full matrix with the division by w (projections).
    Vec3 MultiplyPoint(Vec3 p) const;
    /// A direction: the 3x3 part only, no translation.
    Vec3 MultiplyVector(Vec3 v) const;

    Vec3 GetPosition() const { return {m[12], m[13], m[14]}; }
    /// Splits an affine matrix into translation, rotation and scale. A negative determinant puts the mirror on
    /// x; a zero scale on an axis leaves that axis out of the rotation. False for a non-affine or non-finite
    /// matrix, or one without any scale.
    bool Decompose(Vec3& position, Quat& rotation, Vec3& scale) const;
};

}  // namespace engine
