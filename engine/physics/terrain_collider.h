#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

/// Ground as a height field. The object's position is the terrain's corner; it spans `size().x` along x and
/// `size().z` along z, and a height of 1 in the map is `size().y` above that corner. Static only.
class TerrainCollider : public Collider {
public:
    /// `heights` holds `rows` rows (along z) of `columns` samples (along x), each 0..1. Refused (error logged, old
    /// map kept) with fewer than 2 samples either way, a wrong count, a sample outside 0..1 or not finite, or a size
    /// that is not positive and finite.
    bool SetHeights(int columns, int rows, std::vector<float> heights, Vec3 size);
    Vec3 size() const { return size_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    /// Height of the surface in world units above the terrain's corner at a world point's x and z (rotation and
    /// scale of the object are not applied; the point is clamped to the terrain). The surface is the same pair of
    /// triangles per cell that collisions use. 0 without a map.
    float SampleHeight(Vec3 worldPosition) const;
    ShapeDesc Describe() const override;

protected:
    const char* TypeName() const override { return "TerrainCollider"; }

private:
    std::vector<float> heights_;
    int columns_ = 0, rows_ = 0;
    Vec3 size_;
};

}  // namespace engine
