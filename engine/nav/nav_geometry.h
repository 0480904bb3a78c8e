#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Level geometry in world space that a navmesh is built from: triangle meshes and boxes, gathered into one
/// triangle soup.
///
/// Input is checked as it is added: a mesh whose index count is not a multiple of 3, whose index points past its
/// vertices, or that holds a non-finite coordinate, and a box with a negative or non-finite size, are refused whole
/// (nothing of them is kept) and the first such fault is kept in `error()`, so a build refuses the geometry with that
/// message rather than producing a navmesh with holes. Triangles without area are skipped and counted.
/// A triangle's walkable side is the one (b - a) x (c - a) points to (y is up); boxes face outwards.
///
/// Meshes are surfaces: a closed mesh is hollow, and a tall enough room inside it gets (unreachable) navmesh.
/// Upright boxes (turned about the vertical axis only) are solid: their whole volume is filled, so the ground
/// under a building stays out of the navmesh.
class NavGeometry {
public:
    /// Adds the triangles `indices` (three per triangle) over `vertices`. Answers false when refused.
    bool AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices);
    /// A solid box at `center` with half sizes `halfExtents` along its own axes, turned by `rotation`. A box with a
    /// zero half size is a flat quad (a ground plane) and is fine.
    bool AddBox(Vec3 center, Vec3 halfExtents, Quat rotation = {});
    /// A box given by its centre and its three half-axis vectors (a transformed box, scale included).
    bool AddOrientedBox(Vec3 center, Vec3 halfAxisX, Vec3 halfAxisY, Vec3 halfAxisZ);

    /// A solid upright box: its footprint is the parallelogram centre +- axisX +- axisZ, from `bottom` to `top`.
    struct SolidBox {
        Vec3 center, axisX, axisZ;
        float bottom, top;
    };
    const std::vector<SolidBox>& solidBoxes() const { return solids_; }

    /// x, y, z per vertex.
    const std::vector<float>& vertices() const { return vertices_; }
    /// Three vertex indices per kept triangle.
    const std::vector<int>& triangles() const { return triangles_; }
    std::size_t TriangleCount() const { return triangles_.size() / 3; }
    std::size_t VertexCount() const { return vertices_.size() / 3; }
    std::size_t SkippedDegenerateTriangles() const { return degenerate_; }
    bool empty() const { return triangles_.empty(); }
    /// The first refused input, empty when everything added was sound.
    const std::string& error() const { return error_; }

private:
    bool Refuse(std::string message);

    std::vector<float> vertices_;
    std::vector<int> triangles_;
    std::vector<SolidBox> solids_;
    std::size_t degenerate_ = 0;
    std::size_t additions_ = 0;
    std::string error_;
};

/// The eight corners of a box, in the order `kBoxTriangles` indexes them.
std::array<Vec3, 8> BoxCorners(Vec3 center, Vec3 halfAxisX, Vec3 halfAxisY, Vec3 halfAxisZ);
/// Twelve outward-facing triangles over `BoxCorners`.
extern const std::array<int, 36> kBoxTriangles;

}  // namespace engine
