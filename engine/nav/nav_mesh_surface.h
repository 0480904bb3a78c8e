#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_build_settings.h"

namespace engine {

/// The level's navmesh: when the level is created (Awake, once every object of the scene exists) it builds a
/// navmesh from the level geometry the `Navigation` service collects, or loads the baked one when given, and
/// installs it. A failure is logged as an error naming the object and the reason; the level then has no navmesh.
/// Destroying the surface (leaving the level) takes its navmesh out of the service.
class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings settings;

    /// Loads this baked navmesh (`NavMesh::Save`) instead of building one.
    void SetBakedData(std::vector<std::uint8_t> bytes) { baked_ = std::move(bytes); }
    /// Builds (or loads) and installs now; answers whether a navmesh is in place.
    bool BuildNavMesh();
    const std::shared_ptr<NavMesh>& navMesh() const { return mesh_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<std::uint8_t> baked_;
    std::shared_ptr<NavMesh> mesh_;
};

}  // namespace engine
