/*
 * Turns the active scene's static colliders into world-space boxes and triangles for navmesh
 * building. AddStaticColliderGeometry registers a provider with the navigation service, which runs
 * CollectStaticColliderGeometry each time it gathers geometry, so the colliders are read afresh.
 * Boxes go in directly; mesh and terrain colliders are converted from their shape description, and
 * other shapes add nothing.
 */
#include "engine/nav/static_collider_geometry.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/terrain_collider.h"

namespace engine {

namespace {

void AddBoxCollider(const BoxCollider& box, NavGeometry& geometry) {
    const Transform& t = box.transform();
    const Vec3 half = box.size() * 0.5f;
    // A box of size (2, 4, 6) gives local half axes of 1, 2 and 3, each brought into world space
    // on its own.
    geometry.AddOrientedBox(t.TransformPoint(box.center()), t.TransformVector({half.x, 0, 0}),
                            t.TransformVector({0, half.y, 0}), t.TransformVector({0, 0, half.z}));
}

void AddMeshCollider(const Collider& collider, const ShapeDesc& shape, NavGeometry& geometry) {
    if (!shape.vertices || !shape.indices) return;
    const Transform& t = collider.transform();
    std::vector<Vec3> world;
    world.reserve(shape.vertices->size());
    // The centre is added in local space, before the transform. The vertex order is kept, so the
    // shape's indices can be passed on unchanged.
    for (const Vec3& v : *shape.vertices) world.push_back(t.TransformPoint(v + shape.center));
    geometry.AddTriangles(world, *shape.indices);
}

void AddTerrain(const Collider& collider, const ShapeDesc& shape, NavGeometry& geometry) {
    // With fewer than two samples either way there is no cell, and the spacing below would divide
    // by zero.
    if (!shape.heights || shape.columns < 2 || shape.rows < 2) return;
    // The heightfield lies from its corner (the object's position plus the centre) along +x and +z, unturned.
    const Vec3 corner = collider.transform().position() + shape.center;
    // Samples sit on cell corners: five columns over 100 units make four cells of 25.
    const float cellX = shape.size.x / static_cast<float>(shape.columns - 1);
    const float cellZ = shape.size.z / static_cast<float>(shape.rows - 1);
    std::vector<Vec3> vertices;
    vertices.reserve(static_cast<std::size_t>(shape.columns * shape.rows));
    for (int z = 0; z < shape.rows; ++z)
        for (int x = 0; x < shape.columns; ++x)
            vertices.push_back(corner + Vec3{static_cast<float>(x) * cellX,
                                             (*shape.heights)[static_cast<std::size_t>(z * shape.columns + x)] *
                                                 shape.size.y,
                                             static_cast<float>(z) * cellZ});
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>((shape.columns - 1) * (shape.rows - 1) * 6));
    for (int z = 0; z + 1 < shape.rows; ++z)
        for (int x = 0; x + 1 < shape.columns; ++x) {
            // With 3 columns, the cell at x 1, z 0 has corners 1, 2, 4 and 5 and gives the
            // triangles 1-4-2 and 2-4-5.
            const int a = z * shape.columns + x, right = a + 1, up = a + shape.columns, diagonal = up + 1;
            // Split along the same diagonal as the collision surface, each triangle facing up.
            indices.insert(indices.end(), {a, up, right, right, up, diagonal});
        }
    geometry.AddTriangles(vertices, indices);
}

}  // namespace

void CollectStaticColliderGeometry(Runtime& runtime, NavGeometry& geometry) {
    const SceneHandle scene = runtime.activeSceneHandle();
    for (GameObject* object : runtime.Objects()) {
        if (!object->activeInHierarchy() || object->root().scene() != scene) continue;
        for (Collider* collider : object->GetComponents<Collider>()) {
            // A collider attached to a rigidbody can move with it, while the navmesh is built from
            // one snapshot.
            if (!collider->isActiveAndEnabled() || collider->isTrigger() || collider->attachedRigidbody()) continue;
            if (auto* box = dynamic_cast<BoxCollider*>(collider)) {
                AddBoxCollider(*box, geometry);
                continue;
            }
            const ShapeDesc shape = collider->Describe();
            if (shape.kind == ShapeDesc::Kind::Mesh) AddMeshCollider(*collider, shape, geometry);
            if (shape.kind == ShapeDesc::Kind::Terrain) AddTerrain(*collider, shape, geometry);
        }
    }
}

int AddStaticColliderGeometry(Navigation& navigation, Runtime& runtime) {
    // The provider keeps a reference to the runtime, so it must not be called once the runtime is
    // gone.
    return navigation.AddGeometryProvider(
        [&runtime](NavGeometry& geometry) { CollectStaticColliderGeometry(runtime, geometry); });
}

}  // namespace engine
