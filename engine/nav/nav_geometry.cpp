/*
 * Gathers meshes and boxes into one shared vertex and index list, and records upright boxes a
 * second time as filled volumes. AddBox turns sizes into half-axis vectors, AddOrientedBox turns
 * those into eight corners and twelve triangles, and AddTriangles checks and appends them just as
 * it does a mesh. The checks in AddTriangles all run before its first append, so a refused input
 * leaves the stored geometry as it was.
 */
#include "engine/nav/nav_geometry.h"

#include <cmath>
#include <string>

namespace engine {
namespace {

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Describe(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

// Corners: bit 0 = +x, bit 1 = +y, bit 2 = +z. Triangles wind counter-clockwise seen from outside (y up).
const std::array<int, 36> kBoxTriangles = {
    0, 1, 5, 0, 5, 4,  // -y
    2, 6, 7, 2, 7, 3,  // +y
    0, 4, 6, 0, 6, 2,  // -x
    1, 3, 7, 1, 7, 5,  // +x
    0, 2, 3, 0, 3, 1,  // -z
    4, 5, 7, 4, 7, 6,  // +z
};

// Each bit of the index picks the sign of one half axis: corner 5 (binary 101) is center + X - Y +
// Z.
std::array<Vec3, 8> BoxCorners(Vec3 center, Vec3 halfAxisX, Vec3 halfAxisY, Vec3 halfAxisZ) {
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[static_cast<std::size_t>(i)] = center + ((i & 1) ? halfAxisX : -halfAxisX) +
                                               ((i & 2) ? halfAxisY : -halfAxisY) + ((i & 4) ? halfAxisZ : -halfAxisZ);
    return corners;
}

// Keeps only the first message; later refusals still return false. The number counts from 1, since
// callers raise additions_ first.
bool NavGeometry::Refuse(std::string message) {
    if (error_.empty()) error_ = "geometry input " + std::to_string(additions_) + ": " + message;
    return false;
}

bool NavGeometry::AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices) {
    ++additions_;
    if (indices.size() % 3 != 0)
        return Refuse("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!Finite(vertices[i])) return Refuse("vertex " + std::to_string(i) + " is not finite");
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertices.size())
            return Refuse("index " + std::to_string(i) + " = " + std::to_string(indices[i]) + " is out of range (" +
                          std::to_string(vertices.size()) + " vertices)");

    // Taken before the append, so the caller's indices can be shifted past the vertices already
    // stored: after one box, base is 8 and index 5 becomes 13.
    const int base = static_cast<int>(VertexCount());
    vertices_.reserve(vertices_.size() + vertices.size() * 3);
    for (Vec3 v : vertices)
        vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Vec3 a = vertices[static_cast<std::size_t>(indices[t])];
        const Vec3 b = vertices[static_cast<std::size_t>(indices[t + 1])];
        const Vec3 c = vertices[static_cast<std::size_t>(indices[t + 2])];
        const Vec3 n = Cross(b - a, c - a);
        // The squared length of the cross product is four times the squared area, so areas up to
        // about 5e-7 are dropped. Negating the test also drops a NaN from overflowing coordinates.
        // The vertices stay, which keeps other indices valid.
        if (!(Dot(n, n) > 1e-12f)) {
            ++degenerate_;
            continue;
        }
        triangles_.insert(triangles_.end(), {base + indices[t], base + indices[t + 1], base + indices[t + 2]});
    }
    return true;
}

bool NavGeometry::AddBox(Vec3 center, Vec3 halfExtents, Quat rotation) {
    if (!Finite(center) || !Finite(halfExtents) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
        !std::isfinite(rotation.z) || !std::isfinite(rotation.w)) {
        // AddTriangles is not reached from here, so the input is counted by hand to keep the
        // numbering in step.
        ++additions_;
        return Refuse("box at " + Describe(center) + " is not finite");
    }
    if (halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0) {
        ++additions_;
        return Refuse("box at " + Describe(center) + " has a negative size " + Describe(halfExtents));
    }
    return AddOrientedBox(center, rotation * Vec3{halfExtents.x, 0, 0}, rotation * Vec3{0, halfExtents.y, 0},
                          rotation * Vec3{0, 0, halfExtents.z});
}

bool NavGeometry::AddOrientedBox(Vec3 center, Vec3 halfAxisX, Vec3 halfAxisY, Vec3 halfAxisZ) {
    if (!Finite(center) || !Finite(halfAxisX) || !Finite(halfAxisY) || !Finite(halfAxisZ)) {
        ++additions_;
        return Refuse("box at " + Describe(center) + " is not finite");
    }
    const auto corners = BoxCorners(center, halfAxisX, halfAxisY, halfAxisZ);
    // Finite axes can still add up to infinite corners, which AddTriangles refuses; a solid is
    // recorded only once the triangles are in.
    if (!AddTriangles(corners, kBoxTriangles)) return false;
    // Upright: the box's own vertical axis is the world's (or the box is flat), its other axes are horizontal.
    const float tilt = 1e-4f * (halfAxisX.Length() + halfAxisY.Length() + halfAxisZ.Length());
    const bool upright = std::fabs(halfAxisX.y) <= tilt && std::fabs(halfAxisZ.y) <= tilt &&
                         std::fabs(halfAxisY.x) <= tilt && std::fabs(halfAxisY.z) <= tilt;
    if (upright) {
        // The Y axis may point down, so fabs keeps bottom at or below top.
        const float h = std::fabs(halfAxisY.y);
        solids_.push_back(
            {center, {halfAxisX.x, 0, halfAxisX.z}, {halfAxisZ.x, 0, halfAxisZ.z}, center.y - h, center.y + h});
    }
    return true;
}

}  // namespace engine
