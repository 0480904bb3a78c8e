/*
 * Builds, combines, inverts and splits 4x4 transforms stored column by column, so elements 0-2,
 * 4-6 and 8-10 are the images of the three axes and 12-14 the translation. TRS builds a transform
 * and Decompose takes one apart again. Determinant and TryInverse share the same cofactors,
 * computed in double and rounded to float only at the end.
 */
#include "engine/core/mat4.h"

namespace engine {

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Rotate(Quat q) {
    return TRS({}, q, Vec3::One());
}

Mat4 Mat4::Scale(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Writes the product out directly: each column of the rotation matrix is multiplied by one scale
// factor, and the translation fills the last column. The quaternion is not normalized here, so it
// must already have unit length or the result is distorted.
Mat4 Mat4::TRS(Vec3 p, Quat q, Vec3 s) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    Mat4 r;
    r.m = {(1 - 2 * (yy + zz)) * s.x,
           2 * (xy + wz) * s.x,
           2 * (xz - wy) * s.x,
           0,
           2 * (xy - wz) * s.y,
           (1 - 2 * (xx + zz)) * s.y,
           2 * (yz + wx) * s.y,
           0,
           2 * (xz + wy) * s.z,
           2 * (yz - wx) * s.z,
           (1 - 2 * (xx + yy)) * s.z,
           0,
           p.x,
           p.y,
           p.z,
           1};
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float near, float far) {
    // The cotangent of half the view angle: a 90 degree field gives 1, and a narrower field gives
    // a larger value, which magnifies.
    const float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
    Mat4 r;
    // The -1 puts -z into w, so the later division shrinks distant points. With near 1 and far 3
    // the depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    r.m = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / (near - far), -1, 0, 0, 2 * far * near / (near - far),
           0};
    return r;
}

Mat4 Mat4::Orthographic(float halfHeight, float aspect, float near, float far) {
    const float halfWidth = halfHeight * aspect;
    Mat4 r;
    // Here w stays 1, so depth is linear. With near 1 and far 3 the depth terms are -1 and -2,
    // which takes z = -1 to -1 and z = -3 to 1.
    r.m = {1 / halfWidth,
           0,
           0,
           0,
           0,
           1 / halfHeight,
           0,
           0,
           0,
           0,
           -2 / (far - near),
           0,
           0,
           0,
           -(far + near) / (far - near),
           1};
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    // Column c of the result is this matrix applied to column c of `o`, which is why `o` acts
    // first on a vector.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] + m[8 + row] * o.m[c * 4 + 2] +
                               m[12 + row] * o.m[c * 4 + 3];
    return r;
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[row * 4 + c] = m[c * 4 + row];
    return r;
}

namespace {
/// Cofactors of a 4x4 matrix (the adjugate, transposed into place), in double for a stable inverse.
std::array<double, 16> Adjugate(const std::array<float, 16>& a) {
    std::array<double, 16> inv{};
    // Widened before multiplying, so the sums of nearly cancelling triple products keep digits
    // that float would lose.
    const auto m = [&](int i) { return static_cast<double>(a[i]); };
    inv[0] = m(5) * m(10) * m(15) - m(5) * m(11) * m(14) - m(9) * m(6) * m(15) + m(9) * m(7) * m(14) +
             m(13) * m(6) * m(11) - m(13) * m(7) * m(10);
    inv[4] = -m(4) * m(10) * m(15) + m(4) * m(11) * m(14) + m(8) * m(6) * m(15) - m(8) * m(7) * m(14) -
             m(12) * m(6) * m(11) + m(12) * m(7) * m(10);
    inv[8] = m(4) * m(9) * m(15) - m(4) * m(11) * m(13) - m(8) * m(5) * m(15) + m(8) * m(7) * m(13) +
             m(12) * m(5) * m(11) - m(12) * m(7) * m(9);
    inv[12] = -m(4) * m(9) * m(14) + m(4) * m(10) * m(13) + m(8) * m(5) * m(14) - m(8) * m(6) * m(13) -
              m(12) * m(5) * m(10) + m(12) * m(6) * m(9);
    inv[1] = -m(1) * m(10) * m(15) + m(1) * m(11) * m(14) + m(9) * m(2) * m(15) - m(9) * m(3) * m(14) -
             m(13) * m(2) * m(11) + m(13) * m(3) * m(10);
    inv[5] = m(0) * m(10) * m(15) - m(0) * m(11) * m(14) - m(8) * m(2) * m(15) + m(8) * m(3) * m(14) +
             m(12) * m(2) * m(11) - m(12) * m(3) * m(10);
    inv[9] = -m(0) * m(9) * m(15) + m(0) * m(11) * m(13) + m(8) * m(1) * m(15) - m(8) * m(3) * m(13) -
             m(12) * m(1) * m(11) + m(12) * m(3) * m(9);
    inv[13] = m(0) * m(9) * m(14) - m(0) * m(10) * m(13) - m(8) * m(1) * m(14) + m(8) * m(2) * m(13) +
              m(12) * m(1) * m(10) - m(12) * m(2) * m(9);
    inv[2] = m(1) * m(6) * m(15) - m(1) * m(7) * m(14) - m(5) * m(2) * m(15) + m(5) * m(3) * m(14) +
             m(13) * m(2) * m(7) - m(13) * m(3) * m(6);
    inv[6] = -m(0) * m(6) * m(15) + m(0) * m(7) * m(14) + m(4) * m(2) * m(15) - m(4) * m(3) * m(14) -
             m(12) * m(2) * m(7) + m(12) * m(3) * m(6);
    inv[10] = m(0) * m(5) * m(15) - m(0) * m(7) * m(13) - m(4) * m(1) * m(15) + m(4) * m(3) * m(13) +
              m(12) * m(1) * m(7) - m(12) * m(3) * m(5);
    inv[14] = -m(0) * m(5) * m(14) + m(0) * m(6) * m(13) + m(4) * m(1) * m(14) - m(4) * m(2) * m(13) -
              m(12) * m(1) * m(6) + m(12) * m(2) * m(5);
    inv[3] = -m(1) * m(6) * m(11) + m(1) * m(7) * m(10) + m(5) * m(2) * m(11) - m(5) * m(3) * m(10) -
             m(9) * m(2) * m(7) + m(9) * m(3) * m(6);
    inv[7] = m(0) * m(6) * m(11) - m(0) * m(7) * m(10) - m(4) * m(2) * m(11) + m(4) * m(3) * m(10) +
             m(8) * m(2) * m(7) - m(8) * m(3) * m(6);
    inv[11] = -m(0) * m(5) * m(11) + m(0) * m(7) * m(9) + m(4) * m(1) * m(11) - m(4) * m(3) * m(9) -
              m(8) * m(1) * m(7) + m(8) * m(3) * m(5);
    inv[15] = m(0) * m(5) * m(10) - m(0) * m(6) * m(9) - m(4) * m(1) * m(10) + m(4) * m(2) * m(9) + m(8) * m(1) * m(6) -
              m(8) * m(2) * m(5);
    return inv;
}
}  // namespace

float Mat4::Determinant() const {
    const auto inv = Adjugate(m);
    // Row 0 of the adjugate times column 0 of the matrix gives the determinant, so no separate
    // expansion is needed.
    return static_cast<float>(m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12]);
}

bool Mat4::TryInverse(Mat4& out) const {
    const auto inv = Adjugate(m);
    // Kept in double because a small scale is still invertible: a uniform scale of 1e-16 has
    // determinant 1e-48, which would be zero as a float.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero or a non-finite determinant is refused; there is no tolerance for nearly
    // singular matrices.
    if (det == 0.0 || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i)
        out.m[i] = static_cast<float>(inv[i] / det);
    return true;
}

Mat4 Mat4::Inverse() const {
    Mat4 out;
    return TryInverse(out) ? out : Mat4{};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    const Vec3 r = MultiplyPoint3x4(p);
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A point with w = 0 has no finite projection, so it is returned undivided.
    return w == 0.0f ? r : r / w;
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

bool Mat4::Decompose(Vec3& position, Quat& rotation, Vec3& scale) const {
    for (float v : m)
        if (!std::isfinite(v)) return false;
    // The bottom row must be exactly 0, 0, 0, 1, so projections are refused, and so is a matrix
    // whose bottom row carries rounding error.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    Vec3 cx{m[0], m[1], m[2]}, cy{m[4], m[5], m[6]}, cz{m[8], m[9], m[10]};
    Vec3 s{cx.Length(), cy.Length(), cz.Length()};
    if (s == Vec3{}) return false;
    // Lengths lose the sign, so a mirror is recognized by the handedness of the axes. A scale of
    // (2, -3, 4) comes back as (-2, 3, 4) with a half turn about z, which describes the same
    // matrix.
    if (Dot(Cross(cx, cy), cz) < 0) s.x = -s.x;
    Vec3 ux = s.x != 0 ? cx / s.x : Vec3{};
    Vec3 uy = s.y != 0 ? cy / s.y : Vec3{};
    Vec3 uz = s.z != 0 ? cz / s.z : Vec3{};
    // A flat axis takes its direction from the two others; with two flat axes the rotation keeps the one left.
    if (ux == Vec3{} && uy != Vec3{} && uz != Vec3{}) ux = Cross(uy, uz).Normalized();
    if (uy == Vec3{} && uz != Vec3{} && ux != Vec3{}) uy = Cross(uz, ux).Normalized();
    if (uz == Vec3{} && ux != Vec3{} && uy != Vec3{}) uz = Cross(ux, uy).Normalized();
    // Still empty here means that only one of the other axes survived. The shortest turn that
    // brings its rest direction onto it also carries the forward axis, which gives a perpendicular
    // uz.
    if (uz == Vec3{})
        uz = uy != Vec3{} ? Quat::FromToRotation(Vec3::Up(), uy) * Vec3::Forward()
                          : Quat::FromToRotation(Vec3::Right(), ux) * Vec3::Forward();
    if (uy == Vec3{})
        uy = ux != Vec3{} ? Cross(uz, ux).Normalized() : Quat::FromToRotation(Vec3::Forward(), uz) * Vec3::Up();
    position = GetPosition();
    // From here uz and uy are enough, because LookRotation derives the x axis from them. The
    // outputs are written only after the last refusal, so a false answer leaves them untouched.
    rotation = Quat::LookRotation(uz, uy);
    scale = s;
    return true;
}

}  // namespace engine
