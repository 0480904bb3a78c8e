#pragma once

// Engine-internal: the Detour objects behind a NavMesh. Included by engine/nav sources only.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

/// Polygon flag set on every walkable polygon; the query filters include it.
inline constexpr unsigned short kNavWalkableFlag = 0x01;
/// Search nodes of a query: enough for a path across a large level.
inline constexpr int kNavQueryNodes = 8192;
inline constexpr int kNavMaxPathPolygons = 4096;
inline constexpr int kNavMaxCorners = 1024;

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    /// Scratch for the synchronous queries, kept between calls.
    std::vector<dtPolyRef> polygons;
    std::vector<float> corners;

    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    /// Once every tile is in: the bounds of all tiles and the query; false with a message on failure.
    bool Finish(Vec3& boundsMin, Vec3& boundsMax, std::string& error);
};

inline const float* Ptr(const Vec3& v) {
    return &v.x;
}
inline Vec3 ToVec3(const float* p) {
    return {p[0], p[1], p[2]};
}
std::string DescribePoint(Vec3 p);

/// Finds the polygon nearest to `point` within `halfExtents`; false when none.
bool LocateOnMesh(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 point, Vec3 halfExtents,
                  dtPolyRef& ref, Vec3& onMesh);
/// Turns a polygon corridor into waypoints and fills `path`, or records the failure in it.
/// `cornerBuffer` is scratch, grown as needed.
void FinishPath(const dtNavMeshQuery& query, dtStatus searchStatus, dtPolyRef endRef, Vec3 start, Vec3 end,
                const dtPolyRef* polygons, int polygonCount, std::vector<float>& cornerBuffer, NavPath& path);

}  // namespace engine
