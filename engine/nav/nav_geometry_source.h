#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_geometry.h"

namespace engine {

/// Level geometry on a static object, in the object's own space: boxes and triangle meshes that the navmesh is
/// built from. Collected (through its transform, scale and parents included) while it is enabled on an active
/// object, when `Navigation::CollectGeometry` runs.
class NavGeometrySource : public Component {
public:
    /// A box of full size `size` centred at `center`.
    void AddBox(Vec3 center, Vec3 size);
    void AddMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    void Clear();

    /// Adds this source's shapes, in world space, to `geometry`.
    void Collect(NavGeometry& geometry) const;

private:
    struct Box {
        Vec3 center, size;
    };
    struct Mesh {
        std::vector<Vec3> vertices;
        std::vector<int> indices;
    };
    std::vector<Box> boxes_;
    std::vector<Mesh> meshes_;
};

}  // namespace engine
