// Navmesh building with Recast (one tile) and queries with Detour.
//
// Ground triangles are rasterised first as walkable (by slope), then every
// obstacle box as solid unwalkable voxels. Recast merges overlapping spans
// and keeps the top's area only from the topmost part, so an obstacle
// standing on the ground turns its whole column unwalkable: no islands on
// box tops, and the ground under it is cut out and eroded around by the
// agent radius like any wall.
#include "platform/nav/NavMesh.h"

#include "platform/base/Log.h"
#include "platform/nav/NavMeshImpl.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tb {

using nav_detail::kMaxPathPolys;
using nav_detail::kWalkFlag;
using nav_detail::Ptr;
using nav_detail::Vec;

namespace {

// Recast reports problems through its context; forward them to our log.
class RecastContext : public rcContext {
public:
    // The base constructor's true switches on logging and timers together; only the logging is
    // wanted.
    RecastContext() : rcContext(true) { enableTimer(false); }

protected:
    // Passes on errors alone, dropping progress and warning messages. They come out as warnings
    // because Build logs its own error when it gives up.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) Log::Warn("NavMesh: {}", std::string_view(msg, std::size_t(len)));
    }
};

// Recast objects must be returned to their matching free function. With these deleters each early
// return in Build releases whatever was allocated so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Guards the divisions by cell size and height in Build. Each test is written as a positive
// comparison, so a NaN in a tested field fails too.
bool SettingsValid(const NavBuildSettings& s) {
    return s.cellSize > 0.0f && s.cellHeight > 0.0f && s.agentRadius >= 0.0f && s.agentHeight > 0.0f &&
           s.agentMaxClimb >= 0.0f && s.agentMaxSlopeDegrees > 0.0f && s.agentMaxSlopeDegrees < 90.0f &&
           s.queryHalfExtents.x > 0.0f && s.queryHalfExtents.y > 0.0f && s.queryHalfExtents.z > 0.0f;
}

// The 8 corners and 12 triangles of an obstacle box.
void AppendBox(const NavObstacleBox& box, std::vector<float>& verts, std::vector<int>& tris) {
    // Indices continue after the boxes already appended: the second box starts at vertex 8.
    const int base = int(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the side on x, y and z, so i = 5 is (+1, -1, +1). The face
        // table relies on this numbering.
        const glm::vec3 local((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        const glm::vec3 p = box.center + box.rotation * (local * box.halfExtents);
        verts.insert(verts.end(), {p.x, p.y, p.z});
    }
    // Winding does not matter: all of these are marked unwalkable.
    static const int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                      {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& f : kFaces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
}

// The footprint of an obstacle box: the convex hull of its corners seen
// from above, counter-clockwise, as Recast's x, y, z triples.
std::vector<float> Footprint(const NavObstacleBox& box) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        const glm::vec3 c = box.center + box.rotation * (local * box.halfExtents);
        // Drops the height; from here on the y of each vec2 holds world z.
        p.emplace_back(c.x, c.z);
    }
    // The hull walk needs points ordered by x, with ties broken by z.
    std::sort(p.begin(), p.end(), [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Positive when o, a, b turn left in the x-z pair. Popping on zero as well removes collinear
    // and repeated points: an upright box projects its 8 corners to 4 distinct ones, each twice.
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<glm::vec2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {  // monotone chain: lower, then upper hull
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0f) --k;
        hull[k++] = p[i];
    }
    // The rightmost point already ends the lower hull, so the walk back starts one before it. The
    // limit t keeps the upper hull from popping points of the lower one.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0f) --k;
        hull[k++] = p[i];
    }
    // The upper hull ends on the point where the lower one began, so that repeat is dropped.
    hull.resize(k > 0 ? k - 1 : 0);
    std::vector<float> out;
    // The box centre's height is only a placeholder for y; MarkObstacleFloors passes the real
    // height range separately.
    for (const glm::vec2& v : hull) out.insert(out.end(), {v.x, box.center.y, v.y});
    return out;
}

// Rasterising an obstacle only fills its surfaces, so the floor inside a
// box taller than the agent would stay walkable: a pocket no agent can
// reach, where a nearest-point query could land. Everything from just
// below a box's bottom (a floor it stands on) to its top is taken out.
bool MarkObstacleFloors(rcContext& ctx, const NavGeometry& geometry, const NavBuildSettings& s,
                        rcCompactHeightfield& chf) {
    for (const NavObstacleBox& box : geometry.Obstacles()) {
        const std::vector<float> footprint = Footprint(box);
        if (footprint.size() < 9) continue;  // flat from above: nothing to stand inside
        // Measured over the rotated corners, since a tilted box reaches higher and lower than its
        // half height.
        float low = box.center.y, high = box.center.y;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 local((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            const float y = (box.center + box.rotation * (local * box.halfExtents)).y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // For a box from y = 0 to 1 and a climb of 0.4 the cleared range is -0.4 to 1. This has to
        // happen before erosion, so that the agent radius is kept clear of the box sides as well.
        rcMarkConvexPolyArea(&ctx, footprint.data(), int(footprint.size() / 3), low - s.agentMaxClimb, high,
                             RC_NULL_AREA, chf);
    }
    // Constant result, there so the call fits into Build's chain of conditions.
    return true;
}

}  // namespace

// Starts at the second corner, so a path of none or one has length 0.
float NavPath::Length() const {
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

// Returns 0 without a built mesh or a polygon in range, and then leaves onMesh as it was.
dtPolyRef NavMesh::Impl::Nearest(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3& onMesh) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float nearest[3] = {0, 0, 0};
    const dtStatus status = query->findNearestPoly(Ptr(p), Ptr(halfExtents), &filter, &ref, nearest);
    // Success with a zero reference means "nothing in range".
    if (dtStatusFailed(status) || ref == 0) return 0;
    onMesh = Vec(nearest);
    return ref;
}

// Pulls the polygon corridor tight into corner points. Start and end should lie on the first and
// last polygon; corners is replaced only on success.
bool NavMesh::Impl::StraightPath(const glm::vec3& start, const glm::vec3& end, const dtPolyRef* polys, int count,
                                 std::vector<glm::vec3>& corners) const {
    std::vector<float> points(std::size_t(kMaxPathPolys) * 3);
    std::vector<unsigned char> flags(kMaxPathPolys);
    std::vector<dtPolyRef> refs(kMaxPathPolys);
    int n = 0;
    const dtStatus status = query->findStraightPath(Ptr(start), Ptr(end), polys, count, points.data(), flags.data(),
                                                    refs.data(), &n, kMaxPathPolys, 0);
    if (dtStatusFailed(status)) return false;
    corners.clear();
    for (int i = 0; i < n; ++i) corners.push_back(Vec(&points[std::size_t(i) * 3]));
    return true;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

// Runs input, voxels, regions, contours, polygons and Detour data in that order, leaving at the
// first failure. The old mesh is dropped up front, so after a false return IsBuilt() is false and
// queries find nothing. The settings are stored even when they are rejected.
bool NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& s) {
    // The query holds a pointer to the mesh and therefore goes first.
    impl_->query.reset();
    impl_->mesh.reset();
    impl_->settings = s;
    if (!SettingsValid(s)) {
        Log::Error("NavMesh: invalid build settings (sizes must be positive, slope below 90 degrees)");
        return false;
    }
    if (geometry.Empty()) {
        Log::Error("NavMesh: no walkable ground in the input");
        return false;
    }

    std::vector<float> groundVerts;
    // Recast reads flat float triples and int indices, hence the copies.
    for (const glm::vec3& v : geometry.GroundVertices()) groundVerts.insert(groundVerts.end(), {v.x, v.y, v.z});
    std::vector<int> groundTris(geometry.GroundIndices().begin(), geometry.GroundIndices().end());
    std::vector<float> obstacleVerts;
    std::vector<int> obstacleTris;
    for (const NavObstacleBox& box : geometry.Obstacles()) AppendBox(box, obstacleVerts, obstacleTris);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlopeDegrees;
    // Agent sizes become whole cells, rounded to the cautious side: height and radius up, climb
    // down. With cells of 0.3 by 0.2, a height of 1.7 gives 9, a climb of 0.5 gives 2 and a radius
    // of 0.4 gives 2.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = int(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The setting is a side length in cells while Recast wants an area: 8 becomes 64.
    cfg.minRegionArea = int(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = int(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = 6;
    // The distance is given in cells: 6 at a cell size of 0.3 samples every 1.8 units. Below 0.9
    // the height sampling is switched off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    rcCalcBounds(groundVerts.data(), int(groundVerts.size() / 3), cfg.bmin, cfg.bmax);
    // The grid must enclose obstacles that reach past the ground, as Recast clips geometry to
    // these bounds.
    for (std::size_t i = 0; i < obstacleVerts.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            cfg.bmin[a] = std::min(cfg.bmin[a], obstacleVerts[i + a]);
            cfg.bmax[a] = std::max(cfg.bmax[a], obstacleVerts[i + a]);
        }
    }
    cfg.bmax[1] += s.agentHeight;  // headroom above the highest ground
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    RecastContext ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("NavMesh: cannot allocate a {}x{} voxel grid", cfg.width, cfg.height);
        return false;
    }
    // Each triangle starts unwalkable, and the marking call raises those within the slope limit.
    // It judges by the normal, which NavGeometry has already turned upwards.
    std::vector<unsigned char> groundAreas(groundTris.size() / 3, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, groundVerts.data(), int(groundVerts.size() / 3),
                            groundTris.data(), int(groundTris.size() / 3), groundAreas.data());
    bool ok = rcRasterizeTriangles(&ctx, groundVerts.data(), int(groundVerts.size() / 3), groundTris.data(),
                                   groundAreas.data(), int(groundTris.size() / 3), *solid, cfg.walkableClimb);
    if (ok && !obstacleTris.empty()) {
        // Obstacles after the ground, and with no area merging, so the top of
        // a merged column is never walkable.
        std::vector<unsigned char> obstacleAreas(obstacleTris.size() / 3, RC_NULL_AREA);
        ok = rcRasterizeTriangles(&ctx, obstacleVerts.data(), int(obstacleVerts.size() / 3), obstacleTris.data(),
                                  obstacleAreas.data(), int(obstacleTris.size() / 3), *solid, 0);
    }
    if (!ok) {
        Log::Error("NavMesh: rasterisation failed");
        return false;
    }
    // Both filters need the finished columns, so they run after ground and obstacles are in. The
    // first drops spans beside a drop higher than the climb, the second those with too little
    // headroom, such as ground under a low box.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // Allocated together so that one condition can check them; each stage below fills its own
    // object from the earlier ones.
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    // The order matters, since each step reads what the one before it left, and the short-circuit
    // stops at the first failure. Floors inside boxes are cleared before erosion, and erosion
    // comes before the distance field and regions, so the regions cover only places where the
    // agent's centre may be.
    if (!chf || !contours || !pmesh || !dmesh ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !MarkObstacleFloors(ctx, geometry, s, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        Log::Error("NavMesh: building the polygon mesh failed");
        return false;
    }
    // Recast can succeed with an empty result, which would leave nothing to query.
    if (pmesh->npolys == 0) {
        Log::Error("NavMesh: nothing walkable remains (ground too small for the agent, or covered by obstacles)");
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->areas[i] = 0;  // one walkable area type
        // Query filters accept a polygon by its flags, so one left at 0 would be invisible to path
        // finding and to the crowd.
        pmesh->flags[i] = kWalkFlag;
    }

    // Only borrows the Recast arrays, which must live until the data is created. Agent sizes are
    // in world units here, unlike the cell counts in cfg.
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
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The bounding volume tree lets nearest-polygon queries skip most of the tile.
    params.buildBvTree = true;
    // A raw buffer, owned by this function until the mesh is initialised. DT_TILE_FREE_DATA then
    // hands it to the mesh; when that step fails it has to be freed by hand.
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Log::Error("NavMesh: the mesh is too large for one tile ({} vertices)", pmesh->nverts);
        return false;
    }
    std::unique_ptr<dtNavMesh, nav_detail::NavMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Log::Error("NavMesh: cannot initialise the navigation mesh");
        return false;
    }
    // If this fails, the local mesh releases the tile data on return.
    std::unique_ptr<dtNavMeshQuery, nav_detail::NavQueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), nav_detail::kMaxQueryNodes))) {
        Log::Error("NavMesh: cannot initialise the mesh query");
        return false;
    }
    // Installed together at the very end, so a query is never present without its mesh; IsBuilt
    // relies on that.
    impl_->mesh = std::move(mesh);
    impl_->query = std::move(query);
    return true;
}

bool NavMesh::IsBuilt() const { return impl_->query != nullptr; }

const NavBuildSettings& NavMesh::Settings() const { return impl_->settings; }

// Counts over the tile slots; an unused slot has no header and is skipped.
int NavMesh::PolygonCount() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh& mesh = *impl_->mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile != nullptr && tile->header != nullptr) count += tile->header->polyCount;
    }
    return count;
}

// Leaves `out` unchanged on false. With radius 1, a nearest point offset by (0.9, 0, 0.9) lies
// inside the search box but 1.27 away, so it is refused.
bool NavMesh::FindNearestWalkable(glm::vec3 point, float radius, glm::vec3& out) const {
    if (!IsBuilt() || !(radius > 0.0f)) return false;
    glm::vec3 nearest;
    if (impl_->Nearest(point, glm::vec3(radius), nearest) == 0) return false;
    // The query searches a box; the promise is a sphere.
    if (glm::distance(nearest, point) > radius) return false;
    out = nearest;
    return true;
}

// Snaps both ends to the mesh, finds a polygon corridor between them, then straightens it into
// corners. The result is cleared first, so a failed call leaves no old path behind. True can also
// mean a partial path, so callers that need to arrive must check `complete`.
bool NavMesh::FindPath(glm::vec3 start, glm::vec3 end, NavPath& out) const {
    out.corners.clear();
    out.complete = false;
    if (!IsBuilt()) return false;
    const glm::vec3 extents = impl_->settings.queryHalfExtents;
    glm::vec3 from, to;
    const dtPolyRef startRef = impl_->Nearest(start, extents, from);
    const dtPolyRef endRef = impl_->Nearest(end, extents, to);
    if (startRef == 0 || endRef == 0) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtStatus status =
        impl_->query->findPath(startRef, endRef, Ptr(from), Ptr(to), &impl_->filter, polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    // Detour still succeeds when the goal cannot be reached and returns the corridor to the
    // polygon nearest to it; only the last polygon tells the two cases apart.
    out.complete = polys[std::size_t(count) - 1] == endRef;
    if (!out.complete) {
        // Stop at the reachable point closest to the wanted end.
        impl_->query->closestPointOnPoly(polys[std::size_t(count) - 1], Ptr(to), &to.x, nullptr);
    }
    // After a partial search `to` has been moved onto the last polygon, so the corners end inside
    // the corridor.
    return impl_->StraightPath(from, to, polys.data(), count, out.corners);
}

// Copies the detail triangles, which follow the ground height more closely than the flat polygons.
// Vertices are not shared: each triangle adds three of its own.
NavDebugMesh NavMesh::DebugMesh() const {
    NavDebugMesh out;
    if (!impl_->mesh) return out;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile == nullptr || tile->header == nullptr) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            // Off-mesh links are line segments and have no triangles to draw.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            for (unsigned j = 0; j < detail.triCount; ++j) {
                // Each detail triangle takes four bytes: three vertex indices and one of edge
                // flags, hence the stride.
                const unsigned char* tri = &tile->detailTris[(detail.triBase + j) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount mean the polygon's own corners, higher ones the
                    // extra detail vertices. With 5 corners and vertBase 10, index 6 reads detail
                    // vertex 11.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    out.indices.push_back(std::uint32_t(out.vertices.size()));
                    out.vertices.push_back(Vec(v));
                }
            }
        }
    }
    return out;
}

}  // namespace tb
