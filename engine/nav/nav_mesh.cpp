/*
 * Answers path, nearest-point and ray queries on a Detour navmesh. Finish has to succeed after the
 * mesh is set and before any query, since it creates the query object they run on. Each query
 * first snaps its point through LocateOnMesh to get a polygon and a position on it; FindPath then
 * searches for a chain of polygons, and FinishPath turns that chain into corners or an error. The
 * query object and the scratch buffers in Impl are shared and change even in const methods, so
 * calls on one NavMesh must not overlap.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/nav/nav_mesh_impl.h"

namespace engine {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is handed to Detour as float[3]");

const char* ToString(NavPathError error) {
    switch (error) {
        case NavPathError::None:
            return "none";
        case NavPathError::NoNavMesh:
            return "no navmesh";
        case NavPathError::StartOffMesh:
            return "start off the navmesh";
        case NavPathError::EndOffMesh:
            return "end off the navmesh";
        case NavPathError::NoPath:
            return "no path";
        case NavPathError::SearchLimit:
            return "search limit reached";
        case NavPathError::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

// Fewer than two corners give 0; (0, 0, 0), (3, 0, 0), (3, 0, 4) give 3 + 4 = 7.
float NavPath::Length() const {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i)
        length += (corners[i] - corners[i - 1]).Length();
    return length;
}

std::string DescribePoint(Vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

NavMesh::Impl::Impl() {
    filter.setIncludeFlags(kNavWalkableFlag);
    filter.setExcludeFlags(0);
}

// Impl owns both objects. Detour's free functions accept null, so an Impl whose query could not be
// allocated can be destroyed too.
NavMesh::Impl::~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

bool NavMesh::Impl::Finish(Vec3& boundsMin, Vec3& boundsMax, std::string& error) {
    // Inverted start values let the first vertex set both corners; without a live tile they stay
    // infinite.
    Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        // The cast picks the public const overload of getTile; the non-const one is private to
        // Detour. Slots without a header hold no tile.
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh)->getTile(i);
        if (!tile || !tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const float* p = &tile->verts[v * 3];
            lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
            hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
        }
    }
    boundsMin = lo;
    boundsMax = hi;
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, kNavQueryNodes))) {
        error = "navmesh query could not be created";
        return false;
    }
    return true;
}

bool LocateOnMesh(const dtNavMeshQuery& query, const dtQueryFilter& filter, Vec3 point, Vec3 halfExtents,
                  dtPolyRef& ref, Vec3& onMesh) {
    ref = 0;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
    float nearest[3];
    // Finding nothing within the extents still counts as success in Detour, with ref left at 0, so
    // both are tested. onMesh is written only on success.
    if (dtStatusFailed(query.findNearestPoly(Ptr(point), Ptr(halfExtents), &filter, &ref, nearest)) || ref == 0)
        return false;
    onMesh = ToVec3(nearest);
    return true;
}

void FinishPath(const dtNavMeshQuery& query, dtStatus searchStatus, dtPolyRef endRef, Vec3 start, Vec3 end,
                const dtPolyRef* polygons, int polygonCount, std::vector<float>& cornerBuffer, NavPath& path) {
    const std::string route = " from " + DescribePoint(start) + " to " + DescribePoint(end);
    if (dtStatusFailed(searchStatus) || polygonCount <= 0) {
        path.error = NavPathError::NoPath;
        path.message = "path search failed" + route;
        return;
    }
    // When the end can't be reached, Detour returns the chain to the polygon it found closest to
    // it, so the last polygon tells a full route from a partial one. The status bits then separate
    // a search cut short from an end with no route to it.
    if (polygons[polygonCount - 1] != endRef) {
        const bool limited =
            dtStatusDetail(searchStatus, DT_OUT_OF_NODES) || dtStatusDetail(searchStatus, DT_BUFFER_TOO_SMALL);
        path.error = limited ? NavPathError::SearchLimit : NavPathError::NoPath;
        path.message = (limited ? "path search ran out of room" : "no path") + route;
        return;
    }
    cornerBuffer.resize(static_cast<std::size_t>(kNavMaxCorners) * 3);
    const float* corners = cornerBuffer.data();
    int count = 0;
    const dtStatus status = query.findStraightPath(Ptr(start), Ptr(end), polygons, polygonCount, cornerBuffer.data(),
                                                   nullptr, nullptr, &count, kNavMaxCorners);
    // A route cut at kNavMaxCorners would stop short of the end, so it is reported as an error and
    // no corners are added.
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || count == 0) {
        path.error = NavPathError::SearchLimit;
        path.message = "path has too many corners" + route;
        return;
    }
    path.corners.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        path.corners.push_back(ToVec3(&corners[static_cast<std::size_t>(i) * 3]));
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

int NavMesh::TileCount() const {
    int count = 0;
    const dtNavMesh& mesh = *impl_->mesh;
    // getMaxTiles counts slots, not tiles, so empty ones are skipped.
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header) ++count;
    return count;
}

int NavMesh::PolygonCount() const {
    int count = 0;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header) count += tile->header->polyCount;
    return count;
}

NavPath NavMesh::FindPath(Vec3 start, Vec3 end) const {
    NavPath path;
    Impl& im = *impl_;
    dtPolyRef startRef, endRef;
    Vec3 from, to;
    if (!LocateOnMesh(*im.query, im.filter, start, settings_.queryHalfExtents, startRef, from)) {
        path.error = NavPathError::StartOffMesh;
        path.message = "start " + DescribePoint(start) + " is off the navmesh";
        return path;
    }
    if (!LocateOnMesh(*im.query, im.filter, end, settings_.queryHalfExtents, endRef, to)) {
        path.error = NavPathError::EndOffMesh;
        path.message = "end " + DescribePoint(end) + " is off the navmesh";
        return path;
    }
    im.polygons.resize(kNavMaxPathPolygons);
    int count = 0;
    const dtStatus status = im.query->findPath(startRef, endRef, Ptr(from), Ptr(to), &im.filter, im.polygons.data(),
                                               &count, kNavMaxPathPolygons);
    // The snapped points are passed on, so corners and messages use them rather than the caller's
    // originals.
    FinishPath(*im.query, status, endRef, from, to, im.polygons.data(), count, im.corners, path);
    return path;
}

bool NavMesh::SamplePosition(Vec3 point, NavPoint& out, Vec3 halfExtents) const {
    // An all-zero size selects the configured extents; a box with even one non-zero half size is
    // used as given.
    if (halfExtents == Vec3{}) halfExtents = settings_.queryHalfExtents;
    dtPolyRef ref;
    Vec3 onMesh;
    if (!LocateOnMesh(*impl_->query, impl_->filter, point, halfExtents, ref, onMesh)) return false;
    out.position = onMesh;
    out.polygon = ref;
    return true;
}

NavRaycastHit NavMesh::Raycast(Vec3 start, Vec3 end) const {
    NavRaycastHit hit;
    const Impl& im = *impl_;
    dtPolyRef startRef;
    Vec3 from;
    if (!LocateOnMesh(*im.query, im.filter, start, settings_.queryHalfExtents, startRef, from) ||
        !std::isfinite(end.x) || !std::isfinite(end.y) || !std::isfinite(end.z)) {
        hit.error = NavPathError::StartOffMesh;
        return hit;
    }
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef visited[256];
    int visitedCount = 0;
    if (dtStatusFailed(
            im.query->raycast(startRef, Ptr(from), Ptr(end), &im.filter, &t, normal, visited, &visitedCount, 256))) {
        hit.error = NavPathError::StartOffMesh;
        return hit;
    }
    // Detour sets t to FLT_MAX when the ray reaches the end unhindered, which gives no hit and
    // fraction 1. A wall at t = 0.25 on the way from x = 0 to x = 8 gives x = 2.
    hit.hit = t <= 1.0f;
    hit.fraction = std::min(t, 1.0f);
    hit.position = from + (end - from) * hit.fraction;
    hit.normal = hit.hit ? ToVec3(normal) : Vec3{};
    // The ray ignores height, so y is so far a straight blend of both ends. The last polygon
    // visited supplies the surface height; if that lookup fails, the blend stays.
    if (visitedCount > 0) {
        float height = 0;
        if (dtStatusSucceed(im.query->getPolyHeight(visited[visitedCount - 1], Ptr(hit.position), &height)))
            hit.position.y = height;
    }
    return hit;
}

}  // namespace engine
