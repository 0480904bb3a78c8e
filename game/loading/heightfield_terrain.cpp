/*
 * Looks up a terrain height by scaling a world point to grid coordinates and blending the four
 * samples around it.
 */
#include "game/loading/heightfield_terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace vexor {

float HeightfieldTerrain::SampleHeight(engine::Vec3 worldPosition) const {
    const int n = resolution;
    // Guarantees that the index arithmetic below stays inside the vector; the product is taken in
    // size_t so that a large resolution does not overflow int.
    if (n <= 0 || heights.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) return 0;
    const engine::Vec3 origin = gameObject().transform().position();
    auto fraction = [](float value, float extent) {
        return extent > 0 && std::isfinite(value) ? std::clamp(value / extent, 0.0f, 1.0f) : 0.0f;
    };
    const float fx = fraction(worldPosition.x - origin.x, size.x) * static_cast<float>(n - 1);
    const float fz = fraction(worldPosition.z - origin.z, size.z) * static_cast<float>(n - 1);
    const int x0 = static_cast<int>(std::floor(fx));
    const int z0 = static_cast<int>(std::floor(fz));
    // With 5 samples over 100 units, x = 30 gives fx = 1.2, so columns 1 and 2 with tx = 0.2. At
    // the far edge x0 is already 4, and the clamp keeps x1 there.
    const int x1 = std::min(x0 + 1, n - 1);
    const int z1 = std::min(z0 + 1, n - 1);
    auto at = [&](int x, int z) { return heights[static_cast<std::size_t>(z) * n + x]; };
    const float tx = fx - static_cast<float>(x0);
    const float tz = fz - static_cast<float>(z0);
    const float nearRow = engine::LerpUnclamped(at(x0, z0), at(x1, z0), tx);
    const float farRow = engine::LerpUnclamped(at(x0, z1), at(x1, z1), tx);
    return engine::LerpUnclamped(nearRow, farRow, tz) * size.y;
}

}  // namespace vexor
