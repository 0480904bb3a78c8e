/*
 * Writes a navmesh into a byte buffer and rebuilds one from such a buffer. Save puts the fields
 * through a Writer in a fixed order and Load takes them back through a Reader in the same order,
 * with no tags between them, so both must change together, along with kFormatVersion. Load
 * validates the settings and mesh parameters first, then passes each tile through CheckTile and
 * copies it into memory that Detour takes over. The mesh enters the result only after the last
 * check; a refusal returns an error text.
 */
#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_impl.h"

// The baked form: "VXNAVMSH", format version, the build settings, Detour's mesh parameters, then each tile as its
// coordinates, its size and Detour's tile data. Every tile is checked against its own header before Detour reads it,
// so corrupt data is refused instead of being followed.

namespace engine {
namespace {

constexpr char kMagic[8] = {'V', 'X', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t kFormatVersion = 1;

// Appends values just as they lie in memory, so byte order and struct layout are those of the
// machine that saves. Put suits trivially copyable types only: a type holding a pointer would
// store an address.
class Writer {
public:
    template <class T>
    void Put(const T& value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void PutBytes(const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
    std::vector<std::uint8_t> bytes;
};

// Walks the buffer with a cursor that stays within its end: at_ moves only after a check, so
// size() - at_ cannot wrap below zero. With 10 bytes and at_ at 8, a 4-byte Get sees 2 < 4 and
// returns false, leaving value and cursor as they were.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& value) {
        if (bytes_.size() - at_ < sizeof(T)) return false;
        // Copied because a value can start at any address in the buffer, aligned for its type or
        // not.
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // The pointer leads into the caller's buffer, so it is valid only as long as that buffer is.
    const std::uint8_t* Take(std::size_t n) {
        if (bytes_.size() - at_ < n) return nullptr;
        const std::uint8_t* p = bytes_.data() + at_;
        at_ += n;
        return p;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Rounds up to a multiple of 4, as Detour pads each section of a tile: 13 gives 16, and 16 stays
// 16.
int Align4(int n) {
    return (n + 3) & ~3;
}

/// Checks a tile's data against its header: the layout size Detour expects and every index it will follow.
std::string CheckTile(const std::uint8_t* data, std::size_t size, int x, int y) {
    if (size < sizeof(dtMeshHeader)) return "shorter than its header";
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return "not Detour tile data";
    if (h.version != DT_NAVMESH_VERSION) return "Detour data version " + std::to_string(h.version);
    // Detour files a tile under the coordinates in its header, so they must agree with the ones
    // stored in front of it. TileBuilder writes layer 0 only.
    if (h.x != x || h.y != y || h.layer != 0) return "header names another tile";
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(h.bmin[i]) || !std::isfinite(h.bmax[i]) || h.bmin[i] > h.bmax[i]) return "bad bounds";
    if (!std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0) || h.bvQuantFactor > 1e6f ||
        !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
        return "bad parameters";
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap has to come before the size sum, because it keeps the int products there from
    // overflowing: 4194304 vertices of 12 bytes make 50331648.
    for (int c : counts)
        if (c < 0 || c > (1 << 22)) return "count out of range";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "off-mesh links are not supported";
    if (h.bvNodeCount > h.polyCount * 2) return "bounding-volume tree too large";
    // One term per section, in the order Detour lays them out. The steps of p further down repeat
    // these terms, so both must change together.
    const std::size_t expected =
        static_cast<std::size_t>(Align4(sizeof(dtMeshHeader))) +
        static_cast<std::size_t>(Align4(static_cast<int>(sizeof(float)) * 3 * h.vertCount)) +
        static_cast<std::size_t>(Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount)) +
        static_cast<std::size_t>(Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount)) +
        static_cast<std::size_t>(Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount)) +
        static_cast<std::size_t>(Align4(static_cast<int>(sizeof(float)) * 3 * h.detailVertCount)) +
        static_cast<std::size_t>(Align4(4 * h.detailTriCount)) +
        static_cast<std::size_t>(Align4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount));
    // An exact match also proves that each section read below lies inside the data.
    if (size != expected)
        return "size " + std::to_string(size) + " does not match its header (" + std::to_string(expected) + ")";
    // The loop over the details reads polys[i] beside details[i], so the two counts must be equal.
    if (h.detailMeshCount != h.polyCount) return "detail meshes do not match the polygons";

    const std::uint8_t* p = data + Align4(sizeof(dtMeshHeader));
    const auto* verts = reinterpret_cast<const float*>(p);
    for (int i = 0; i < h.vertCount * 3; ++i) {
        float v;
        std::memcpy(&v, verts + i, sizeof v);
        if (!std::isfinite(v)) return "vertex is not finite";
    }
    p += Align4(static_cast<int>(sizeof(float)) * 3 * h.vertCount);
    std::vector<dtPoly> polys(static_cast<std::size_t>(h.polyCount));
    std::memcpy(polys.data(), p, sizeof(dtPoly) * polys.size());
    for (const dtPoly& poly : polys) {
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return "polygon vertex count out of range";
        if (poly.getType() != DT_POLYTYPE_GROUND) return "unsupported polygon type";
        for (int k = 0; k < poly.vertCount; ++k) {
            if (poly.verts[k] >= h.vertCount) return "polygon vertex out of range";
            const unsigned short nei = poly.neis[k];
            // neis holds the neighbour's index plus one, with 0 for none: among 10 polygons, 10 is
            // valid and 11 is not. A value with DT_EXT_LINK set names a side of the tile instead
            // of a polygon.
            if (!(nei & DT_EXT_LINK) && nei > h.polyCount) return "polygon neighbour out of range";
        }
    }
    p += Align4(static_cast<int>(sizeof(dtPoly)) * h.polyCount);
    // The links are stepped over unread, as Detour sets them up anew when the tile is added.
    p += Align4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount);
    std::vector<dtPolyDetail> details(static_cast<std::size_t>(h.detailMeshCount));
    std::memcpy(details.data(), p, sizeof(dtPolyDetail) * details.size());
    p += Align4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount);
    p += Align4(static_cast<int>(sizeof(float)) * 3 * h.detailVertCount);
    const std::uint8_t* tris = p;
    for (std::size_t i = 0; i < details.size(); ++i) {
        const dtPolyDetail& d = details[i];
        // Summed in 64 bits, because a huge 32-bit base could wrap round to a small number and
        // pass.
        if (std::uint64_t{d.vertBase} + d.vertCount > static_cast<std::uint64_t>(h.detailVertCount))
            return "detail vertices out of range";
        if (std::uint64_t{d.triBase} + d.triCount > static_cast<std::uint64_t>(h.detailTriCount))
            return "detail triangles out of range";
        // Indices below the polygon's vertex count name its own corners, the rest its detail
        // vertices: 4 corners and 2 detail vertices allow 0 to 5. Each triangle takes 4 bytes, the
        // last of which holds flags and is not checked as an index.
        const int limit = polys[i].vertCount + d.vertCount;
        for (int t = 0; t < d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris[(d.triBase + static_cast<unsigned>(t)) * 4 + static_cast<unsigned>(k)] >= limit)
                    return "detail triangle index out of range";
    }
    p += Align4(4 * h.detailTriCount);
    std::vector<dtBVNode> nodes(static_cast<std::size_t>(h.bvNodeCount));
    std::memcpy(nodes.data(), p, sizeof(dtBVNode) * nodes.size());
    for (const dtBVNode& node : nodes) {
        // A leaf holds a polygon index in i; an inner node holds the negated number of nodes to
        // skip when its box is missed.
        if (node.i >= 0 ? node.i >= h.polyCount : -node.i > h.bvNodeCount) return "bounding-volume node out of range";
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> NavMesh::Save() const {
    Writer w;
    w.PutBytes(reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic);
    w.Put(kFormatVersion);
    const NavMeshBuildSettings& s = settings_;
    for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                    s.detailSampleMaxError, s.queryHalfExtents.x, s.queryHalfExtents.y, s.queryHalfExtents.z})
        w.Put(v);
    w.Put(static_cast<std::int32_t>(s.tileSize));
    const dtNavMesh& mesh = *impl_->mesh;
    w.Put(*mesh.getParams());
    // Load reads exactly this many tiles and then expects the end of the buffer, so the count must
    // match the tiles the loop writes.
    w.Put(static_cast<std::uint32_t>(TileCount()));
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // getMaxTiles counts slots, and a slot without a header holds no tile.
        if (!tile || !tile->header) continue;
        w.Put(static_cast<std::int32_t>(tile->header->x));
        w.Put(static_cast<std::int32_t>(tile->header->y));
        w.Put(static_cast<std::uint32_t>(tile->dataSize));
        w.PutBytes(tile->data, static_cast<std::size_t>(tile->dataSize));
    }
    // A plain return would copy the buffer, because bytes is a member of a local and not a local
    // itself.
    return std::move(w.bytes);
}

NavMeshBuild NavMesh::Load(std::span<const std::uint8_t> bytes) {
    NavMeshBuild out;
    const auto refuse = [&](std::string why) {
        out.error = "baked navmesh refused: " + why;
        return out;
    };
    Reader r(bytes);
    const std::uint8_t* magic = r.Take(sizeof kMagic);
    if (!magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return refuse("not a baked navmesh");
    std::uint32_t version = 0;
    if (!r.Get(version)) return refuse("truncated");
    if (version != kFormatVersion) return refuse("format version " + std::to_string(version));

    NavMeshBuildSettings s;
    for (float* v : {&s.agentRadius, &s.agentHeight, &s.agentMaxClimb, &s.agentMaxSlope, &s.cellSize, &s.cellHeight,
                     &s.regionMinSize, &s.regionMergeSize, &s.edgeMaxLength, &s.edgeMaxError, &s.detailSampleDistance,
                     &s.detailSampleMaxError, &s.queryHalfExtents.x, &s.queryHalfExtents.y, &s.queryHalfExtents.z})
        if (!r.Get(*v)) return refuse("truncated");
    std::int32_t tileSize = 0;
    dtNavMeshParams params{};
    std::uint32_t tileCount = 0;
    if (!r.Get(tileSize) || !r.Get(params) || !r.Get(tileCount)) return refuse("truncated");
    s.tileSize = tileSize;
    // The same rules as for a fresh build, so a baked mesh cannot bring in settings that
    // NavMesh::Build would refuse.
    if (std::string problem = ValidateNavMeshBuildSettings(s); !problem.empty()) return refuse(problem);
    if (!std::isfinite(params.orig[0]) || !std::isfinite(params.orig[1]) || !std::isfinite(params.orig[2]) ||
        !(params.tileWidth > 0) || !(params.tileHeight > 0) || params.maxTiles <= 0 || params.maxTiles > (1 << 14) ||
        params.maxPolys <= 0 || params.maxPolys > (1 << 22) || tileCount > static_cast<std::uint32_t>(params.maxTiles))
        return refuse("mesh parameters out of range");

    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = s;
    Impl& im = *mesh->impl_;
    im.mesh = dtAllocNavMesh();
    // init also refuses tile and polygon limits that together take too many bits of a polygon id,
    // which the separate range checks above let through.
    if (!im.mesh || dtStatusFailed(im.mesh->init(&params))) return refuse("mesh parameters refused");
    for (std::uint32_t i = 0; i < tileCount; ++i) {
        std::int32_t x = 0, y = 0;
        std::uint32_t size = 0;
        if (!r.Get(x) || !r.Get(y) || !r.Get(size)) return refuse("truncated");
        const std::uint8_t* data = r.Take(size);
        if (!data) return refuse("truncated");
        if (std::string problem = CheckTile(data, size, x, y); !problem.empty())
            return refuse("tile (" + std::to_string(x) + ", " + std::to_string(y) + "): " + problem);
        // With DT_TILE_FREE_DATA the mesh releases the block through dtFree, so it must come from
        // dtAlloc. Ownership passes only when addTile succeeds; the failure paths free the copy
        // here.
        auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!copy) return refuse("out of memory");
        std::memcpy(copy, data, size);
        const auto* header = reinterpret_cast<const dtMeshHeader*>(copy);
        if (header->polyCount >= params.maxPolys) {
            dtFree(copy);
            return refuse("tile (" + std::to_string(x) + ", " + std::to_string(y) + ") holds too many polygons");
        }
        if (dtStatusFailed(im.mesh->addTile(copy, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(copy);
            return refuse("tile (" + std::to_string(x) + ", " + std::to_string(y) + ") refused (duplicate?)");
        }
    }
    // Leftover bytes mean the count and the content disagree, so the whole buffer is refused.
    if (!r.AtEnd()) return refuse("trailing bytes");
    if (tileCount == 0) return refuse("no tiles");
    if (!im.Finish(mesh->boundsMin_, mesh->boundsMax_, out.error)) return out;
    out.mesh = std::move(mesh);
    return out;
}

}  // namespace engine
