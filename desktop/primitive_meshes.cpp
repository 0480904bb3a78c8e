/*
 * Builds each built-in shape as positions, normals, texture coordinates and triangle indices from
 * three parts: flat rectangles, surfaces turned about the y axis, and flat discs. The entry point
 * picks the parts for a type and supplies the profile curve where one is needed. Every part
 * appends to the mesh and offsets its indices by the vertices already there, so parts can be
 * combined in one mesh. Vertices are repeated wherever two faces need different normals.
 */
#include "desktop/primitive_meshes.h"

#include <cmath>
#include <numbers>

namespace desktop {

namespace {

using engine::MeshData;
using engine::Vec2;
using engine::Vec3;

// The triangles run counter-clockwise seen from the side that `right` x `up` points to, so that
// product has to point along `normal`. For the +z face, (1,0,0) x (0,1,0) = (0,0,1).
void Quad(MeshData& m, Vec3 origin, Vec3 right, Vec3 up, Vec3 normal) {
    // Taken before the corners are added: a second quad in the same mesh starts at 4 and uses
    // indices 4, 5, 6, 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const Vec3 corners[4] = {origin, origin + right, origin + right + up, origin + up};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uvs[i]);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

MeshData Cube() {
    MeshData m;
    const float h = 0.5f;
    Quad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // +z
    Quad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // -z
    Quad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});    // +x
    Quad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});  // -x
    Quad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});    // +y
    Quad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // -y
    return m;
}

/// A surface of revolution about y: `profile(t)` gives (radius, height) for t in 0..1 from bottom to top, and the
/// outward normal's (radial, y) parts.
template <class Profile>
MeshData Revolve(int segments, int rings, Profile profile) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        float radius = 0, y = 0, nr = 0, ny = 0;
        profile(t, radius, y, nr, ny);
        // The first and last columns share positions but not texture coordinates (u 0 and 1), so
        // the texture doesn't run backwards across the seam. 24 segments make 25 vertices per
        // ring.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            // With z negated, growing angles turn counter-clockwise seen from above, which the
            // index order below relies on to face outwards.
            m.positions.push_back({radius * c, y, -radius * sn});
            m.normals.push_back(Vec3{nr * c, ny, -nr * sn});
            m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), t});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + row;
            // With 24 segments the first cell has a = 0 and b = 25, giving triangles 0, 1, 26 and
            // 0, 26, 25.
            for (std::uint32_t i : {a, a + 1, b + 1, a, b + 1, b})
                m.indices.push_back(i);
        }
    }
    return m;
}

// The rim gets its own vertices rather than sharing the side's, because its normals point straight
// up or down.
void Cap(MeshData& m, float y, float radius, int segments, bool top) {
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    const Vec3 normal{0, top ? 1.0f : -1.0f, 0};
    m.positions.push_back({0, y, 0});
    m.normals.push_back(normal);
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
        m.positions.push_back({radius * std::cos(a), y, -radius * std::sin(a)});
        m.normals.push_back(normal);
        m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
        // Seen from below the same angles run clockwise, so the bottom cap swaps the two rim
        // vertices.
        if (top) {
            for (std::uint32_t i : {centre, a, a + 1})
                m.indices.push_back(i);
        } else {
            for (std::uint32_t i : {centre, a + 1, a})
                m.indices.push_back(i);
        }
    }
}

}  // namespace

MeshData PrimitiveMesh(engine::PrimitiveType type) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (type) {
        case engine::PrimitiveType::Cube:
            return Cube();
        case engine::PrimitiveType::Sphere:
            return Revolve(24, 16, [pi](float t, float& radius, float& y, float& nr, float& ny) {
                // Latitude from -90 to 90 degrees: t = 0.5 gives phi 0, so radius 0.5 at height 0.
                const float phi = -pi / 2 + pi * t;
                nr = std::cos(phi);
                ny = std::sin(phi);
                radius = 0.5f * nr;
                y = 0.5f * ny;
            });
        case engine::PrimitiveType::Capsule:
            // Two half spheres of radius 0.5 joined by a cylinder 1 high: rings 0..8 the bottom, 9..16 the top.
            return Revolve(24, 17, [pi](float t, float& radius, float& y, float& nr, float& ny) {
                // Rounded because t * 17 can fall just short of a whole number. The 17 has to
                // match the ring count passed to Revolve. Rings 8 and 9 both have phi 0 but sit at
                // y -0.5 and 0.5, so the strip between them is the cylinder.
                const int ring = static_cast<int>(std::lround(t * 17));
                const bool bottom = ring <= 8;
                const float phi = bottom ? -pi / 2 + pi / 2 * static_cast<float>(ring) / 8.0f
                                         : pi / 2 * static_cast<float>(ring - 9) / 8.0f;
                nr = std::cos(phi);
                ny = std::sin(phi);
                radius = 0.5f * nr;
                y = 0.5f * ny + (bottom ? -0.5f : 0.5f);
            });
        case engine::PrimitiveType::Cylinder: {
            MeshData m = Revolve(24, 1, [](float t, float& radius, float& y, float& nr, float& ny) {
                radius = 0.5f;
                y = -1 + 2 * t;
                nr = 1;
                ny = 0;
            });
            Cap(m, 1, 0.5f, 24, true);
            Cap(m, -1, 0.5f, 24, false);
            return m;
        }
        case engine::PrimitiveType::Plane: {
            MeshData m;
            Quad(m, {-5, 0, 5}, {10, 0, 0}, {0, 0, -10}, {0, 1, 0});
            return m;
        }
        case engine::PrimitiveType::Quad: {
            MeshData m;
            Quad(m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            return m;
        }
    }
    // Reached only by a value that none of the cases name.
    return Cube();
}

}  // namespace desktop
