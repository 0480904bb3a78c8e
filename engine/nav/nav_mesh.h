#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_build_settings.h"

namespace engine {

class NavMesh;

/// Why a path or a query failed.
enum class NavPathError : std::uint8_t {
    None,
    NoNavMesh,     ///< No navmesh is loaded.
    StartOffMesh,  ///< No navmesh within the query extents of the start.
    EndOffMesh,    ///< No navmesh within the query extents of the end.
    NoPath,        ///< Both ends are on the navmesh, but no walkable route joins them.
    SearchLimit,   ///< The search ran out of nodes or path length before reaching the end.
    Cancelled,     ///< The request was cancelled, or its navmesh went away.
};
const char* ToString(NavPathError error);

/// A path as waypoints: the start and end points on the navmesh and the corners between them.
struct NavPath {
    NavPathError error = NavPathError::None;
    /// Why it failed, for the log ("no path from (1, 0, 1) to (9, 0, 9)"); empty on success.
    std::string message;
    std::vector<Vec3> corners;

    bool ok() const { return error == NavPathError::None; }
    /// Sum of the segment lengths.
    float Length() const;
};

/// A point on the navmesh.
struct NavPoint {
    Vec3 position;
    /// The polygon it lies on (an opaque id, stable while the navmesh lives).
    std::uint64_t polygon = 0;
};

/// A ray walked along the navmesh surface from a start on it towards an end.
struct NavRaycastHit {
    /// StartOffMesh when the start is not on the navmesh; then nothing else holds.
    NavPathError error = NavPathError::None;
    /// True when an edge of the navmesh (a wall) stops the ray before the end.
    bool hit = false;
    /// Where the ray stopped: the wall point, or the end.
    Vec3 position;
    /// The wall's normal in the horizontal plane (zero without a hit).
    Vec3 normal;
    /// The fraction of the way to the end that the ray went, in [0, 1].
    float fraction = 1.0f;
};

/// The outcome of building or loading a navmesh: the mesh, or why there is none.
struct NavMeshBuild {
    std::shared_ptr<NavMesh> mesh;
    std::string error;
    explicit operator bool() const { return mesh != nullptr; }
};

/// A navigation mesh with synchronous queries.
///
/// Built from world geometry (`Build`) or loaded from its baked form (`Load`, which checks every tile before use).
/// Queries locate their points within `settings().queryHalfExtents`. The queries share one search state, so a
/// `NavMesh` is used from one thread (the main thread) at a time.
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Refuses empty, faulty or degenerate geometry, bad settings, and geometry with no walkable surface, with a
    /// message that says which.
    static NavMeshBuild Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings);
    /// Reads what `Save` wrote; truncated, corrupt or foreign data is refused with the reason.
    static NavMeshBuild Load(std::span<const std::uint8_t> bytes);
    /// The baked form: the build settings and every tile's data (host byte order, little-endian on every target).
    std::vector<std::uint8_t> Save() const;

    const NavMeshBuildSettings& settings() const { return settings_; }
    /// The corners of the box round every navmesh polygon.
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }
    int TileCount() const;
    int PolygonCount() const;

    /// The waypoints of the shortest route from `start` to `end` (both snapped to the navmesh).
    NavPath FindPath(Vec3 start, Vec3 end) const;
    /// The nearest point of the navmesh within `halfExtents` of `point` (the settings' extents when zero).
    bool SamplePosition(Vec3 point, NavPoint& out, Vec3 halfExtents = {}) const;
    /// Walks from `start` (snapped to the navmesh) towards `end` in the horizontal plane until a wall.
    NavRaycastHit Raycast(Vec3 start, Vec3 end) const;

    struct Impl;
    /// Engine-internal access for the navigation service's own queries and crowd.
    Impl& impl() const { return *impl_; }

private:
    NavMesh();
    std::unique_ptr<Impl> impl_;
    NavMeshBuildSettings settings_;
    Vec3 boundsMin_, boundsMax_;
};

}  // namespace engine
