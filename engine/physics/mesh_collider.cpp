/*
 * Takes in a triangle mesh only after every index and vertex has been checked, then lends the
 * stored vectors by pointer to whatever builds the shape.
 */
#include "engine/physics/mesh_collider.h"

#include <string>

namespace engine {

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    if (indices.empty() || indices.size() % 3 != 0)
        return Refuse("a mesh needs whole triangles (a positive multiple of 3 indices), got " +
                      std::to_string(indices.size()));
    for (const Vec3& v : vertices)
        if (!IsFinite(v)) return Refuse("mesh vertices must be finite");
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
            return Refuse("mesh index " + std::to_string(i) + " is outside the " + std::to_string(vertices.size()) +
                          " vertices");
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // Comes after both moves, because Describe hands out pointers to these members and must
    // describe the new pair, not new vertices with old indices.
    ShapeChanged();
    return true;
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    d.center = center();
    d.vertices = &vertices_;
    d.indices = &indices_;
    return d;
}

}  // namespace engine
