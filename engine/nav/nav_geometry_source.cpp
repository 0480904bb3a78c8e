/*
 * Stores boxes and meshes in local space and, on Collect, puts them through the object's current
 * transform into a NavGeometry, leaving the stored shapes unchanged so that it can be repeated
 * after the object moves.
 */
#include "engine/nav/nav_geometry_source.h"

#include <utility>

#include "engine/core/game_object.h"

namespace engine {

void NavGeometrySource::AddBox(Vec3 center, Vec3 size) {
    boxes_.push_back({center, size});
}

void NavGeometrySource::AddMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    meshes_.push_back({std::move(vertices), std::move(indices)});
}

void NavGeometrySource::Clear() {
    boxes_.clear();
    meshes_.clear();
}

void NavGeometrySource::Collect(NavGeometry& geometry) const {
    const Transform& t = transform();
    std::vector<Vec3> world;
    for (const Box& box : boxes_) {
        // AddOrientedBox sees only axis vectors, where a negative size looks like a flipped axis,
        // so these go to AddBox, which checks the sign.
        if (box.size.x < 0 || box.size.y < 0 || box.size.z < 0) {
            geometry.AddBox(t.TransformPoint(box.center), box.size * 0.5f);  // refused with its reason
            continue;
        }
        // The centre and half axes go through the transform, so rotation and (non-uniform) scale are exact.
        const Vec3 half = box.size * 0.5f;
        const Vec3 c = t.TransformPoint(box.center);
        // Subtracting c cancels the translation and leaves each turned and scaled half axis.
        geometry.AddOrientedBox(c, t.TransformPoint(box.center + Vec3{half.x, 0, 0}) - c,
                                t.TransformPoint(box.center + Vec3{0, half.y, 0}) - c,
                                t.TransformPoint(box.center + Vec3{0, 0, half.z}) - c);
    }
    for (const Mesh& mesh : meshes_) {
        // One buffer serves every mesh, as AddTriangles copies what it keeps.
        world.resize(mesh.vertices.size());
        for (std::size_t i = 0; i < world.size(); ++i)
            world[i] = t.TransformPoint(mesh.vertices[i]);
        geometry.AddTriangles(world, mesh.indices);
    }
}

}  // namespace engine
