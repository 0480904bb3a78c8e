#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

/// A triangle mesh (scenery, level geometry). It collides as static or kinematic geometry only: under a dynamic
/// `Rigidbody` it is refused with an error and takes no part.
class MeshCollider : public Collider {
public:
    /// Three indices per triangle into `vertices`. Refused (error logged, old mesh kept) when empty, when an index
    /// is out of range or the count is not a multiple of 3, or when a vertex is not finite.
    bool SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    bool hasMesh() const { return !indices_.empty(); }
    ShapeDesc Describe() const override;

protected:
    const char* TypeName() const override { return "MeshCollider"; }

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
