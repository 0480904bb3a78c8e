/*
 * Turns level triangles and solid boxes into a tiled Detour navmesh. NavMesh::Build checks the
 * geometry and settings, lays a grid of square tiles over the bounds and runs one TileBuilder over
 * the tiles in turn. For each tile the builder picks the triangles near it, voxelises them,
 * filters and erodes the walkable cells, traces them into polygons and returns a Detour data
 * block, which Build hands to the mesh. An empty tile is skipped, while a failed one ends the
 * whole build with its error text. The Recast steps depend on their order, as later ones read what
 * earlier ones left.
 */
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_impl.h"

namespace engine {
namespace {

/// Keeps Recast's error lines, so a failed step can say why.
class BuildContext : public rcContext {
public:
    // Passing true switches logging on; without it Recast would not call doLog and lastError would
    // stay empty.
    BuildContext() : rcContext(true) {}
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* message, const int) override {
        if (category == RC_LOG_ERROR) lastError = message;
    }
};

// Recast objects must go back through their own free function. These deleters let unique_ptr do
// that on each early return of TileBuilder::Build.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// False for NaN and infinity as well as for zero and negative values.
bool Positive(float v) {
    return std::isfinite(v) && v > 0;
}

// The smallest power of two not below v: 35 gives 64, 64 stays 64, and 0 or 1 gives 1.
unsigned NextPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

unsigned Log2(unsigned v) {
    unsigned r = 0;
    while (v >>= 1)
        ++r;
    return r;
}

/// The walkable polygons of one tile, as Detour tile data; empty data when the tile has no walkable surface.
struct TileResult {
    // Owned by whoever receives the result, until the mesh takes it over or dtFree releases it.
    unsigned char* data = nullptr;
    int size = 0;
    std::string error;
};

class TileBuilder {
public:
    TileBuilder(const NavGeometry& geometry, const NavMeshBuildSettings& s, const float* worldMin,
                const float* worldMax)
        : geometry_(geometry), worldMin_(worldMin), worldMax_(worldMax) {
        cfg_.cs = s.cellSize;
        cfg_.ch = s.cellHeight;
        cfg_.walkableSlopeAngle = s.agentMaxSlope;
        // Height and radius round up and climb rounds down, so rounding never makes the agent
        // smaller or a better climber. The defaults give 2.0 / 0.2 = 10 cells of height, 0.4 / 0.2
        // = 2 of climb and 0.5 / 0.25 = 2 of radius.
        cfg_.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
        cfg_.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
        cfg_.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
        cfg_.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
        cfg_.maxSimplificationError = s.edgeMaxError;
        // The setting is the side of a square in cells and Recast wants an area, so 8 becomes 64
        // cells.
        cfg_.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
        cfg_.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
        cfg_.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg_.tileSize = s.tileSize;
        // Erosion also eats inwards from the edge of the grid, so the tile is built with a margin
        // wider than the agent's radius; otherwise gaps would open along the seams. With a radius
        // of 2 cells the border is 5, and a 64-cell tile is voxelised as 74 x 74.
        cfg_.borderSize = cfg_.walkableRadius + 3;
        cfg_.width = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.height = cfg_.tileSize + cfg_.borderSize * 2;
        // A distance of 0 turns height sampling off. Otherwise cells become metres: 6 cells of
        // 0.25 make 1.5.
        cfg_.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
        cfg_.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
        agentHeight_ = s.agentHeight;
        agentRadius_ = s.agentRadius;
        agentClimb_ = s.agentMaxClimb;
        // Sized once for the case that a tile selects every triangle; each Build uses just the
        // front part.
        areas_.resize(geometry.TriangleCount());
    }

    TileResult Build(int tx, int ty) {
        TileResult result;
        const float tileWorld = static_cast<float>(cfg_.tileSize) * cfg_.cs;
        const float border = static_cast<float>(cfg_.borderSize) * cfg_.cs;
        // The box covers the tile plus its border and must span exactly width x height cells. With
        // the defaults, tile 1 runs from 14.75 to 33.25 along x, measured from worldMin_: 18.5
        // metres, or 74 cells of 0.25.
        cfg_.bmin[0] = worldMin_[0] + static_cast<float>(tx) * tileWorld - border;
        cfg_.bmin[1] = worldMin_[1];
        cfg_.bmin[2] = worldMin_[2] + static_cast<float>(ty) * tileWorld - border;
        cfg_.bmax[0] = worldMin_[0] + static_cast<float>(tx + 1) * tileWorld + border;
        cfg_.bmax[1] = worldMax_[1];
        cfg_.bmax[2] = worldMin_[2] + static_cast<float>(ty + 1) * tileWorld + border;

        const auto fail = [&](const char* step) {
            result.error = std::string(step) + " failed for tile (" + std::to_string(tx) + ", " + std::to_string(ty) +
                           ")" + (ctx_.lastError.empty() ? "" : ": " + ctx_.lastError);
            return result;
        };

        // Only the triangles whose footprint meets the tile (with its border) are voxelised.
        const float* verts = geometry_.vertices().data();
        const int* tris = geometry_.triangles().data();
        const int nverts = static_cast<int>(geometry_.VertexCount());
        selected_.clear();
        for (std::size_t t = 0; t < geometry_.TriangleCount(); ++t) {
            // Bounds on the ground plane: index 0 is x and index 1 is z. Height needs no test, as
            // each tile spans the full height of the level.
            float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
            for (int k = 0; k < 3; ++k) {
                const float* v = &verts[tris[t * 3 + static_cast<std::size_t>(k)] * 3];
                lo[0] = std::min(lo[0], v[0]);
                hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]);
                hi[1] = std::max(hi[1], v[2]);
            }
            if (hi[0] < cfg_.bmin[0] || lo[0] > cfg_.bmax[0] || hi[1] < cfg_.bmin[2] || lo[1] > cfg_.bmax[2]) continue;
            selected_.insert(selected_.end(), &tris[t * 3], &tris[t * 3] + 3);
        }
        // No data and no error together mean an empty tile, which NavMesh::Build skips.
        if (selected_.empty()) return result;
        const int ntris = static_cast<int>(selected_.size() / 3);

        std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
        if (!solid ||
            !rcCreateHeightfield(&ctx_, *solid, cfg_.width, cfg_.height, cfg_.bmin, cfg_.bmax, cfg_.cs, cfg_.ch))
            return fail("heightfield");
        // rcMarkWalkableTriangles sets the entries of walkable triangles and leaves the others
        // alone, so marks from the previous tile would survive without this.
        std::fill(areas_.begin(), areas_.begin() + ntris, 0);
        rcMarkWalkableTriangles(&ctx_, cfg_.walkableSlopeAngle, verts, nverts, selected_.data(), ntris, areas_.data());
        if (!rcRasterizeTriangles(&ctx_, verts, nverts, selected_.data(), areas_.data(), ntris, *solid,
                                  cfg_.walkableClimb))
            return fail("rasterisation");
        // Boxes have to be in place before the filters run, since those judge steps and headroom
        // from the finished spans.
        for (const NavGeometry::SolidBox& box : geometry_.solidBoxes())
            if (!FillSolid(*solid, box)) return fail("solid box");
        // This filter can make spans walkable again, so it comes before the two that take away
        // ledges and low spaces; run later, it could undo their work.
        rcFilterLowHangingWalkableObstacles(&ctx_, cfg_.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx_, cfg_.walkableHeight, *solid);

        std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid, *chf))
            return fail("compact heightfield");
        // The compact form replaces the voxel spans, so their memory can go before the remaining
        // steps allocate theirs.
        solid.reset();
        if (!rcErodeWalkableArea(&ctx_, cfg_.walkableRadius, *chf)) return fail("erosion");
        // rcBuildRegions grows its regions from this distance field, which in turn must be
        // computed on the eroded area.
        if (!rcBuildDistanceField(&ctx_, *chf)) return fail("distance field");
        if (!rcBuildRegions(&ctx_, *chf, cfg_.borderSize, cfg_.minRegionArea, cfg_.mergeRegionArea))
            return fail("regions");

        std::unique_ptr<rcContourSet, ContourFree> contours(rcAllocContourSet());
        if (!contours || !rcBuildContours(&ctx_, *chf, cfg_.maxSimplificationError, cfg_.maxEdgeLen, *contours))
            return fail("contours");
        if (contours->nconts == 0) return result;

        std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx_, *contours, cfg_.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
        std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
        if (!dmesh ||
            !rcBuildPolyMeshDetail(&ctx_, *pmesh, *chf, cfg_.detailSampleDist, cfg_.detailSampleMaxError, *dmesh))
            return fail("detail mesh");
        if (pmesh->npolys == 0) return result;
        // Polygon corners are 16-bit indices and 0xffff marks an unused corner, so that many
        // vertices cannot be addressed.
        if (pmesh->nverts >= 0xffff) return fail("vertex limit (lower tileSize)");

        // Detour's query filter passes a polygon only if it shares a flag with the filter, so a
        // flag of 0 shuts a polygon out of queries.
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kNavWalkableFlag : 0;

        // Zeroed first, so the tile gets no off-mesh connections, which CheckTile would refuse on
        // loading. The struct only points into pmesh and dmesh, so both must live until the data
        // is created.
        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
        // Detour wants these in metres, hence the original agent sizes and not the cell counts in
        // cfg_.
        params.walkableHeight = agentHeight_;
        params.walkableRadius = agentRadius_;
        params.walkableClimb = agentClimb_;
        params.tileX = tx;
        params.tileY = ty;
        params.tileLayer = 0;
        // Taken from the polygon mesh, whose bounds no longer include the border that cfg_.bmin
        // and cfg_.bmax contain.
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cfg_.cs;
        params.ch = cfg_.ch;
        params.buildBvTree = true;
        if (!dtCreateNavMeshData(&params, &result.data, &result.size)) return fail("tile data");
        return result;
    }

private:
    /// Fills the cells whose centres lie in the box's footprint from its bottom to its top, so nothing inside it
    /// reads as open space.
    bool FillSolid(rcHeightfield& hf, const NavGeometry::SolidBox& box) {
        // The axes are half-extent vectors, so these are squared half lengths. A box with a zero
        // axis covers no area and counts as done, not as a failure.
        const float lx = Dot(box.axisX, box.axisX), lz = Dot(box.axisZ, box.axisZ);
        if (!(lx > 0) || !(lz > 0)) return true;
        // Half the size of the upright rectangle round the turned box; it limits the loop, and the
        // test inside sorts out the corners.
        const float ex = std::fabs(box.axisX.x) + std::fabs(box.axisZ.x);
        const float ez = std::fabs(box.axisX.z) + std::fabs(box.axisZ.z);
        const auto cell = [&](float world, int axis) {
            return static_cast<int>(std::floor((world - hf.bmin[axis]) / hf.cs));
        };
        const int x0 = std::max(0, cell(box.center.x - ex, 0)), x1 = std::min(hf.width - 1, cell(box.center.x + ex, 0));
        const int z0 = std::max(0, cell(box.center.z - ez, 2)),
                  z1 = std::min(hf.height - 1, cell(box.center.z + ez, 2));
        if (x0 > x1 || z0 > z1) return true;
        // Bottom rounds down and top rounds up, so the cells cover the whole box: from 0.3 to 1.1
        // above the grid's floor with cells of 0.2, the span runs from 1 to 6.
        const int smin =
            std::clamp(static_cast<int>(std::floor((box.bottom - hf.bmin[1]) / hf.ch)), 0, RC_SPAN_MAX_HEIGHT);
        const int smax =
            std::clamp(static_cast<int>(std::ceil((box.top - hf.bmin[1]) / hf.ch)), smin + 1, RC_SPAN_MAX_HEIGHT);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const Vec3 d{hf.bmin[0] + (static_cast<float>(x) + 0.5f) * hf.cs - box.center.x, 0,
                             hf.bmin[2] + (static_cast<float>(z) + 0.5f) * hf.cs - box.center.z};
                // Comparing the dot product with the squared length saves normalising the axis.
                // With axisX (2, 0, 0) lx is 4: a centre 1.5 away gives 3 and is inside, one 2.5
                // away gives 5 and is outside.
                if (std::fabs(Dot(d, box.axisX)) > lx || std::fabs(Dot(d, box.axisZ)) > lz) continue;
                if (!rcAddSpan(&ctx_, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                               RC_WALKABLE_AREA, cfg_.walkableClimb))
                    return false;
            }
        }
        return true;
    }

    // The geometry and both bounds are borrowed, so they must outlive the builder; NavMesh::Build
    // keeps them on hand for the whole tile loop.
    const NavGeometry& geometry_;
    const float* worldMin_;
    const float* worldMax_;
    rcConfig cfg_{};
    float agentHeight_ = 0, agentRadius_ = 0, agentClimb_ = 0;
    BuildContext ctx_;
    // Kept between tiles to reuse the memory; Build clears it before selecting.
    std::vector<int> selected_;
    std::vector<unsigned char> areas_;
};

}  // namespace

// Returns the first broken rule as text. The cell sizes are tested before cellHeight is used as a
// divisor, so that order matters. NavMesh::Load applies the same rules to baked settings.
std::string ValidateNavMeshBuildSettings(const NavMeshBuildSettings& s) {
    const auto bad = [](const char* name, float value, const char* rule) {
        return std::string(name) + " must be " + rule + " (got " + std::to_string(value) + ")";
    };
    if (!Positive(s.cellSize)) return bad("cellSize", s.cellSize, "positive");
    if (!Positive(s.cellHeight)) return bad("cellHeight", s.cellHeight, "positive");
    if (!Positive(s.agentRadius)) return bad("agentRadius", s.agentRadius, "positive");
    if (!Positive(s.agentHeight)) return bad("agentHeight", s.agentHeight, "positive");
    if (!std::isfinite(s.agentMaxClimb) || s.agentMaxClimb < 0)
        return bad("agentMaxClimb", s.agentMaxClimb, "0 or more");
    if (!std::isfinite(s.agentMaxSlope) || s.agentMaxSlope < 0 || s.agentMaxSlope >= 90)
        return bad("agentMaxSlope", s.agentMaxSlope, "in [0, 90)");
    // Compared before rounding: a height of 0.5 with cells of 0.2 gives 2.5 and is refused,
    // although it would round up to 3 cells.
    if (s.agentHeight / s.cellHeight < 3) return bad("agentHeight", s.agentHeight, "at least 3 cell heights");
    if (s.tileSize < 16 || s.tileSize > 1024)
        return "tileSize must be in [16, 1024] cells (got " + std::to_string(s.tileSize) + ")";
    for (const auto& [name, value] : {std::pair{"regionMinSize", s.regionMinSize},
                                      {"regionMergeSize", s.regionMergeSize},
                                      {"edgeMaxLength", s.edgeMaxLength},
                                      {"edgeMaxError", s.edgeMaxError},
                                      {"detailSampleDistance", s.detailSampleDistance},
                                      {"detailSampleMaxError", s.detailSampleMaxError}})
        if (!std::isfinite(value) || value < 0) return bad(name, value, "0 or more");
    const Vec3 e = s.queryHalfExtents;
    if (!Positive(e.x) || !Positive(e.y) || !Positive(e.z)) return "queryHalfExtents must be positive on every axis";
    return {};
}

NavMeshBuild NavMesh::Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
    NavMeshBuild out;
    if (!geometry.error().empty()) {
        out.error = "navmesh geometry refused: " + geometry.error();
        return out;
    }
    if (geometry.empty()) {
        out.error = geometry.SkippedDegenerateTriangles() > 0
                        ? "navmesh geometry is degenerate: all " +
                              std::to_string(geometry.SkippedDegenerateTriangles()) + " triangles have no area"
                        : "navmesh geometry is empty";
        return out;
    }
    if (std::string problem = ValidateNavMeshBuildSettings(settings); !problem.empty()) {
        out.error = "navmesh settings refused: " + problem;
        return out;
    }

    float bmin[3], bmax[3];
    rcCalcBounds(geometry.vertices().data(), static_cast<int>(geometry.VertexCount()), bmin, bmax);
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, settings.cellSize, &gw, &gh);
    // Rounds up to whole tiles: 400 cells with tiles of 64 give 463 / 64 = 7. Geometry too narrow
    // to fill a cell still gets one tile.
    const int tw = std::max(1, (gw + settings.tileSize - 1) / settings.tileSize);
    const int th = std::max(1, (gh + settings.tileSize - 1) / settings.tileSize);
    // 32-bit polygon ids: tile and polygon bits share 22 bits.
    const unsigned tileBits = Log2(NextPowerOfTwo(static_cast<unsigned>(tw * th)));
    if (tileBits > 14) {
        out.error = "navmesh level too large: " + std::to_string(tw) + " x " + std::to_string(th) +
                    " tiles (at most 16384); raise tileSize or cellSize";
        return out;
    }
    // The more tiles, the fewer polygons each may hold: 7 x 5 = 35 tiles round up to 64, which
    // takes 6 bits and leaves 16, or 65536 polygons. At the limit of 14 tile bits, 256 remain.
    const unsigned polyBits = 22 - tileBits;

    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = settings;
    Impl& im = *mesh->impl_;
    im.mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    // Origin and tile width must match the grid TileBuilder computes from the same bounds, or
    // Detour would look for tiles in the wrong place.
    rcVcopy(params.orig, bmin);
    params.tileWidth = static_cast<float>(settings.tileSize) * settings.cellSize;
    params.tileHeight = params.tileWidth;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (!im.mesh || dtStatusFailed(im.mesh->init(&params))) {
        out.error = "navmesh could not be created";
        return out;
    }

    TileBuilder builder(geometry, settings, bmin, bmax);
    int tiles = 0;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            TileResult tile = builder.Build(tx, ty);
            if (!tile.error.empty()) {
                out.error = "navmesh build: " + tile.error;
                return out;
            }
            if (!tile.data) continue;
            const auto* header = reinterpret_cast<const dtMeshHeader*>(tile.data);
            // The polygon count must fit the id bits chosen above; a tile with exactly maxPolys is
            // refused too. The mesh does not own the data yet, so it is freed here.
            if (header->polyCount >= static_cast<int>(params.maxPolys)) {
                dtFree(tile.data);
                out.error = "navmesh build: tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ") has " +
                            std::to_string(header->polyCount) + " polygons, more than a tile can hold";
                return out;
            }
            // On success the mesh owns the data and frees it later; on failure it still belongs to
            // this function.
            if (dtStatusFailed(im.mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                out.error = "navmesh build: tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ") refused";
                return out;
            }
            ++tiles;
        }
    }
    // Each tile may be empty without an error, so a level with nowhere to stand shows up only
    // here.
    if (tiles == 0) {
        out.error = "navmesh has no walkable surface: no upward face of the geometry fits an agent of radius " +
                    std::to_string(settings.agentRadius) + " and height " + std::to_string(settings.agentHeight);
        return out;
    }
    if (!im.Finish(mesh->boundsMin_, mesh->boundsMax_, out.error)) return out;
    out.mesh = std::move(mesh);
    return out;
}

}  // namespace engine
