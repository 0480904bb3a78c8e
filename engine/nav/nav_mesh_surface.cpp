/*
 * Puts one navmesh into the Navigation service while a component lives. Baked bytes take
 * precedence over a fresh build, and the mesh is held both here and in the service through a
 * shared pointer, so teardown can tell whether it is still the installed one.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/nav/navigation.h"

namespace engine {

void NavMeshSurface::Awake() {
    BuildNavMesh();
}

bool NavMeshSurface::BuildNavMesh() {
    Navigation* navigation = runtime().FindService<Navigation>();
    const std::string where = "NavMeshSurface " + gameObject().Path() + ": ";
    if (!navigation) {
        runtime().log().Error(where + "the runtime has no Navigation service");
        return false;
    }
    NavMeshBuild build =
        baked_.empty() ? NavMesh::Build(navigation->CollectGeometry(), settings) : NavMesh::Load(baked_);
    if (!build) {
        runtime().log().Error(where + build.error);
        return false;
    }
    mesh_ = build.mesh;
    navigation->SetNavMesh(mesh_);
    runtime().log().Info(where + "navmesh of " + std::to_string(mesh_->TileCount()) + " tiles, " +
                         std::to_string(mesh_->PolygonCount()) + " polygons");
    return true;
}

void NavMeshSurface::OnDestroy() {
    Navigation* navigation = runtime().FindService<Navigation>();
    // Another build may have replaced it in the service since; that newer mesh must stay.
    if (navigation && mesh_ && navigation->sharedNavMesh() == mesh_) navigation->SetNavMesh(nullptr);
    mesh_.reset();
}

}  // namespace engine
