/*
 * Holds a grid of normalised heights, describes it as a collision shape and answers height queries
 * from the same grid. `SetHeights` checks everything before replacing the map, so a refusal leaves
 * the old one whole, and it announces the change last, once all fields agree.
 */
#include "engine/physics/terrain_collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"

namespace engine {

bool TerrainCollider::SetHeights(int columns, int rows, std::vector<float> heights, Vec3 size) {
    if (columns < 2 || rows < 2)
        return Refuse("a terrain needs at least 2 x 2 samples, got " + std::to_string(columns) + " x " +
                      std::to_string(rows));
    // Both factors are widened before multiplying, so a large grid cannot overflow `int` in this
    // comparison.
    if (heights.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return Refuse("expected " + std::to_string(columns * rows) + " heights, got " + std::to_string(heights.size()));
    for (float h : heights)
        if (!std::isfinite(h) || h < 0 || h > 1) return Refuse("heights must lie in 0..1");
    if (!IsFinite(size) || !(size.x > 0 && size.y > 0 && size.z > 0))
        return Refuse("terrain size must be positive and finite");
    heights_ = std::move(heights);
    columns_ = columns;
    rows_ = rows;
    size_ = size;
    ShapeChanged();
    return true;
}

float TerrainCollider::SampleHeight(Vec3 worldPosition) const {
    if (heights_.empty()) return 0;
    const Vec3 corner = transform().position() + center();
    // There is one cell fewer than samples: 5 columns over 100 units make cells 25 wide.
    const float cellX = size_.x / static_cast<float>(columns_ - 1);
    const float cellZ = size_.z / static_cast<float>(rows_ - 1);
    const float gx = std::clamp((worldPosition.x - corner.x) / cellX, 0.0f, static_cast<float>(columns_ - 1));
    const float gz = std::clamp((worldPosition.z - corner.z) / cellZ, 0.0f, static_cast<float>(rows_ - 1));
    // Keeps `x + 1` inside the grid at the far edge: with 5 columns, `gx` = 4 gives cell 3 and `u`
    // = 1.
    const int x = std::min(static_cast<int>(gx), columns_ - 2);
    const int z = std::min(static_cast<int>(gz), rows_ - 2);
    const float u = gx - static_cast<float>(x), v = gz - static_cast<float>(z);
    auto h = [this](int cx, int cz) { return heights_[static_cast<std::size_t>(cz * columns_ + cx)] * size_.y; };
    // Each cell is split along the diagonal from (x + 1, z) to (x, z + 1), as the collision surface is.
    if (u + v <= 1) return h(x, z) + u * (h(x + 1, z) - h(x, z)) + v * (h(x, z + 1) - h(x, z));
    // The far triangle is measured back from its own corner. With heights 2 at (x + 1, z), 4 at
    // (x, z + 1) and 10 at the far corner, `u` = 0.75 and `v` = 0.5 give 10 - 1.5 - 4 = 4.5.
    return h(x + 1, z + 1) + (1 - u) * (h(x, z + 1) - h(x + 1, z + 1)) + (1 - v) * (h(x + 1, z) - h(x + 1, z + 1));
}

ShapeDesc TerrainCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Terrain;
    d.center = center();
    d.size = size_;
    d.columns = columns_;
    d.rows = rows_;
    // Points at the member instead of copying it, so the description must not outlive this
    // collider.
    d.heights = &heights_;
    return d;
}

}  // namespace engine
