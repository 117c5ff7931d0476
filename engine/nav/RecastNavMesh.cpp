// Navigation meshes on Recast (voxelise, regions, polygons) and Detour (the runtime mesh, queries).
#include "engine/nav/NavMesh.h"
#include "engine/nav/RecastDetour.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

namespace nc {
namespace {

// Recast's working data, freed however the build ends.
struct Working {
    // False turns off Recast's own logging and timers; failures are reported through the error
    // strings instead.
    rcContext context{false};
    rcHeightfield* heightfield = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~Working() {
        rcFreeHeightField(heightfield);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Turns world units into the whole cells Recast works in. The geometry must have at least one
// vertex, since the bounds are read from its first element.
rcConfig ConfigFor(const NavMeshSettings& s, const TriangleSoup& geometry) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the mesh never promises more room or a
    // higher step than the agent has. With a radius of 0.4 and cells of 0.15, 2.67 becomes 3
    // cells, or 0.45 units.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Edges along the border are split at about 12 world units, whatever the cell size: 80 cells
    // at 0.15.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Region limits are areas in cells, so their world size follows the cell size: at 0.15, 64
    // cells cover 1.44 square units and 400 cover 9. Smaller isolated regions are dropped, and
    // regions under the second limit are merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's polygons have a fixed number of vertex slots, and it refuses a mesh made with more.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(&geometry.vertices[0].x, static_cast<int>(geometry.vertices.size()), cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

bool Voxelise(Working& w, const rcConfig& cfg, const TriangleSoup& geometry, std::string& error) {
    const float* verts = &geometry.vertices[0].x;
    const int vertCount = static_cast<int>(geometry.vertices.size());
    const int triCount = static_cast<int>(geometry.indices.size() / 3);
    // Recast takes signed int indices, so the soup's indices are copied into that type.
    const std::vector<int> tris(geometry.indices.begin(), geometry.indices.end());
    if (!rcCreateHeightfield(&w.context, *w.heightfield, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch)) {
        error = "out of memory for the height field";
        return false;
    }
    // Every triangle starts as unwalkable and only those within the slope limit are marked. The
    // steep ones are still rasterised, so walls and cliffs block the space they fill.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), 0);
    rcMarkWalkableTriangles(&w.context, cfg.walkableSlopeAngle, verts, vertCount, tris.data(), triCount,
                            areas.data());
    if (!rcRasterizeTriangles(&w.context, verts, vertCount, tris.data(), areas.data(), triCount,
                              *w.heightfield, cfg.walkableClimb)) {
        error = "the geometry cannot be rasterised";
        return false;
    }
    // The order matters: low obstacles such as kerbs are made walkable first, then spans beside a
    // drop or with too little headroom lose that mark. Run later, the first filter could undo the
    // ledge filter's work.
    rcFilterLowHangingWalkableObstacles(&w.context, cfg.walkableClimb, *w.heightfield);
    rcFilterLedgeSpans(&w.context, cfg.walkableHeight, cfg.walkableClimb, *w.heightfield);
    rcFilterWalkableLowHeightSpans(&w.context, cfg.walkableHeight, *w.heightfield);
    return true;
}

// Goes from the voxels to convex polygons, each step reading what the one before it left in the
// working data. Eroding by the agent's radius comes before the regions, so the agent's centre may
// stand anywhere on the finished mesh; the distance field must exist before the regions are grown
// from it.
bool BuildPolygons(Working& w, const rcConfig& cfg, std::string& error) {
    if (!rcBuildCompactHeightfield(&w.context, cfg.walkableHeight, cfg.walkableClimb, *w.heightfield,
                                   *w.compact) ||
        !rcErodeWalkableArea(&w.context, cfg.walkableRadius, *w.compact) ||
        !rcBuildDistanceField(&w.context, *w.compact) ||
        !rcBuildRegions(&w.context, *w.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "cannot build the walkable regions";
        return false;
    }
    if (!rcBuildContours(&w.context, *w.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.contours) ||
        !rcBuildPolyMesh(&w.context, *w.contours, cfg.maxVertsPerPoly, *w.polys) ||
        !rcBuildPolyMeshDetail(&w.context, *w.polys, *w.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *w.detail)) {
        error = "cannot build the polygons";
        return false;
    }
    // Recast counts an empty result as success, for instance when erosion removes all the floor,
    // so it is turned into an error here.
    if (w.polys->npolys == 0) {
        error = "no walkable surface";
        return false;
    }
    // Recast leaves the flags at 0, and the query filter passes only polygons that share a flag
    // with it; without this step no query would find anything.
    for (int i = 0; i < w.polys->npolys; ++i)
        if (w.polys->areas[i] == RC_WALKABLE_AREA) w.polys->flags[i] = kWalkableFlag;
    return true;
}

// Packs the polygons and their height detail into one Detour tile and returns its bytes, or an
// empty string with the error set. A good tile is never empty, as it begins with a header.
std::string DetourData(const Working& w, const rcConfig& cfg, const NavMeshSettings& s, std::string& error) {
    dtNavMeshCreateParams params{};
    params.verts = w.polys->verts;
    params.vertCount = w.polys->nverts;
    params.polys = w.polys->polys;
    params.polyAreas = w.polys->areas;
    params.polyFlags = w.polys->flags;
    params.polyCount = w.polys->npolys;
    params.nvp = w.polys->nvp;
    params.detailMeshes = w.detail->meshes;
    params.detailVerts = w.detail->verts;
    params.detailVertsCount = w.detail->nverts;
    params.detailTris = w.detail->tris;
    params.detailTriCount = w.detail->ntris;
    // These are the agent's sizes in world units, unlike the cell counts of the same names in the
    // config.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    // The polygon vertices are stored as cell numbers, so Detour needs this corner and the two
    // cell sizes to turn them back into world positions.
    rcVcopy(params.bmin, w.polys->bmin);
    rcVcopy(params.bmax, w.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "the mesh is too large for one tile (" + std::to_string(w.polys->nverts) +
                " vertices): raise the cell size";
        return {};
    }
    // The buffer comes from Detour's allocator, so it is copied out and given back with dtFree,
    // not delete.
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    dtFree(data);
    return bytes;
}

// The size the header's counts call for, laid out as dtCreateNavMeshData lays them out, so that
// bytes cut short are refused before Detour reads past them.
std::uint64_t SizeFromHeader(const dtMeshHeader& h) {
    // Each section is padded to a multiple of 4 bytes: 10 bytes become (10 + 3) with the low two
    // bits cleared, which is 12. The product is taken in 64 bits so a large count cannot wrap, and
    // a negative count is replaced by a huge size before it can be cast.
    const auto part = [](std::uint64_t itemSize, int count) {
        return count < 0 ? ~0ull >> 2 : (itemSize * static_cast<std::uint64_t>(count) + 3) & ~3ull;
    };
    return part(sizeof(dtMeshHeader), 1) + part(3 * sizeof(float), h.vertCount) +
           part(sizeof(dtPoly), h.polyCount) + part(sizeof(dtLink), h.maxLinkCount) +
           part(sizeof(dtPolyDetail), h.detailMeshCount) + part(3 * sizeof(float), h.detailVertCount) +
           part(4, h.detailTriCount) + part(sizeof(dtBVNode), h.bvNodeCount) +
           part(sizeof(dtOffMeshConnection), h.offMeshConCount);
}

}  // namespace

NavMesh::NavMesh() : backend_(std::make_unique<Backend>()) {}
NavMesh::~NavMesh() = default;

NavMesh::Backend::~Backend() {
    // The query holds a pointer to the mesh, so it is freed first. Both calls accept null, which a
    // load that stopped halfway relies on.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

// Runs the whole chain from triangles to a mesh ready for queries; a failing step sets the error
// and gives null. The settings are checked before ConfigFor because it divides by the cell sizes.
std::unique_ptr<NavMesh> NavMesh::Build(const TriangleSoup& geometry, const NavMeshSettings& settings,
                                        std::string& error) {
    if (geometry.indices.size() < 3) {
        error = "no walkable geometry";
        return nullptr;
    }
    // Written as "not above 0" so that a NaN is refused along with zero and negative sizes.
    if (!(settings.cellSize > 0.0f) || !(settings.cellHeight > 0.0f) || !(settings.agentHeight > 0.0f) ||
        settings.agentRadius < 0.0f || settings.agentClimb < 0.0f) {
        error = "cell sizes and agent height must be above 0, agent radius and climb at least 0";
        return nullptr;
    }
    const rcConfig cfg = ConfigFor(settings, geometry);
    Working w;
    if (!Voxelise(w, cfg, geometry, error) || !BuildPolygons(w, cfg, error)) return nullptr;
    std::string data = DetourData(w, cfg, settings, error);
    if (data.empty()) return nullptr;
    // A fresh mesh goes through the same loader as raw bytes, so both pass the same checks and end
    // in the same state.
    return FromData(data, error);
}

std::unique_ptr<NavMesh> NavMesh::FromData(const std::string& data, std::string& error) {
    if (data.size() < sizeof(dtMeshHeader)) {
        error = "too short for a navigation mesh";
        return nullptr;
    }
    dtMeshHeader header{};
    // The header is copied out because the string's bytes need not be aligned for it.
    std::memcpy(&header, data.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
        error = "not a navigation mesh of this version";
        return nullptr;
    }
    if (SizeFromHeader(header) != data.size()) {
        error = "the navigation mesh data is cut short or padded";
        return nullptr;
    }
    std::unique_ptr<NavMesh> nav(new NavMesh());
    Backend& b = *nav->backend_;
    // Detour keeps the tile's bytes and frees them with the mesh.
    auto* tile = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    std::memcpy(tile, data.data(), data.size());
    b.mesh = dtAllocNavMesh();
    b.query = dtAllocNavMeshQuery();
    if (!b.mesh || dtStatusFailed(b.mesh->init(tile, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(tile);  // a mesh that refused the tile does not own it
        error = "the navigation mesh data is damaged";
        return nullptr;
    }
    // The query may use up to 2048 nodes in one path search; a longer search ends with a partial
    // path. On failure here the mesh already owns the tile, so the backend's destructor frees
    // both.
    if (!b.query || dtStatusFailed(b.query->init(b.mesh, 2048))) {
        error = "out of memory for navigation queries";
        return nullptr;
    }
    b.filter.setIncludeFlags(kWalkableFlag);
    // Detour writes its polygon links into the tile it was given, so this separate copy keeps the
    // bytes as they came in.
    nav->data_ = data;
    return nav;
}

// Searches a box that extends `reach` from the point along each axis, so its corners are farther
// away than `reach`. `out` is written only on success.
bool NavMesh::NearestPoint(Vec3 point, float reach, Vec3& out) const {
    const float extents[3] = {reach, reach, reach};
    dtPolyRef ref = 0;
    float nearest[3] = {};
    // Detour reports success even when the box holds no polygon; a zero reference is what tells
    // that case apart.
    if (dtStatusFailed(
            backend_->query->findNearestPoly(&point.x, extents, &backend_->filter, &ref, nearest)) ||
        !ref)
        return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

int NavMesh::PolygonCount() const {
    // The mesh is a single tile, so index 0 is all of it. The cast picks the const getTile, the
    // public one of the two overloads.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(backend_->mesh)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

// Hands over the flat outline of each polygon, without the finer height detail. The same vector is
// refilled for every call, so a callback that wants to keep an outline must copy it.
void NavMesh::ForEachPolygon(const std::function<void(const std::vector<Vec3>&)>& fn) const {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(backend_->mesh)->getTile(0);
    if (!tile || !tile->header) return;
    std::vector<Vec3> outline;
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        outline.clear();
        for (int v = 0; v < poly.vertCount; ++v) {
            const float* p = &tile->verts[poly.verts[v] * 3];
            outline.push_back({p[0], p[1], p[2]});
        }
        fn(outline);
    }
}

}  // namespace nc
