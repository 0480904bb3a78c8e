#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace vexor {

/// A terrain as a grid of heights over the object's position: `size` is its extent (x width, y greatest height,
/// z length); `heights` holds `resolution` x `resolution` samples, row by row along z, each a fraction 0..1 of
/// `size.y`. Without samples the terrain is flat at height 0.
class HeightfieldTerrain : public engine::Component {
public:
    engine::Vec3 size{100, 50, 100};
    int resolution = 0;
    std::vector<float> heights;

    /// The height at the world point's x and z, relative to the terrain's own position, bilinear between samples;
    /// points outside the terrain take the nearest edge.
    float SampleHeight(engine::Vec3 worldPosition) const;
};

}  // namespace vexor
