#pragma once

#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"

namespace navtest {

using engine::Vec3;

struct Block {
    Vec3 center;
    Vec3 halfExtents;
};

/// A flat square ground of side `size` at y = 0 with solid blocks standing on it.
inline engine::NavGeometry Level(float size, const std::vector<Block>& blocks = {}) {
    engine::NavGeometry geometry;
    geometry.AddBox({0, -0.5f, 0}, {size / 2, 0.5f, size / 2});
    for (const Block& b : blocks)
        geometry.AddBox(b.center, b.halfExtents);
    return geometry;
}

inline engine::NavMeshBuildSettings SmallLevelSettings() {
    engine::NavMeshBuildSettings settings;
    settings.agentRadius = 0.4f;
    settings.cellSize = 0.2f;
    settings.tileSize = 48;
    return settings;
}

/// True when the segment from a to b passes inside the block's footprint shrunk by `margin`.
inline bool SegmentEntersFootprint(Vec3 a, Vec3 b, const Block& block, float margin) {
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        const Vec3 p = a + (b - a) * (static_cast<float>(i) / steps);
        if (std::fabs(p.x - block.center.x) < block.halfExtents.x - margin &&
            std::fabs(p.z - block.center.z) < block.halfExtents.z - margin)
            return true;
    }
    return false;
}

inline float HorizontalDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace navtest
