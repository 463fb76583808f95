// The walkable area of a scene as a navigation mesh, built once from
// NavGeometry, with nearest-point and path queries and a debug export.
//
// Every polygon carries the walk flag, and every query uses a filter that
// includes it. Positions are world units; the mesh is one tile covering the
// bounds of the input. Deterministic: the same geometry and settings give
// the same mesh and the same answers. No global state.
#pragma once
#include "platform/nav/NavGeometry.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace tb {

struct NavBuildSettings {
    float cellSize = 0.15f;    // horizontal voxel size
    // Vertical voxel size. The mesh surface lies up to a voxel or two above
    // the true ground (heights are rounded up to whole voxels).
    float cellHeight = 0.05f;
    float agentRadius = 0.4f;  // walkable area keeps this far from obstacles and edges
    float agentHeight = 1.8f;  // clearance needed under anything overhead
    float agentMaxClimb = 0.4f;
    float agentMaxSlopeDegrees = 45.0f;
    float regionMinSize = 8.0f;     // cells (side of a square); smaller islands are dropped
    float regionMergeSize = 20.0f;  // cells
    float edgeMaxLength = 12.0f;    // world units
    float edgeMaxError = 1.3f;      // cells
    float detailSampleDistance = 6.0f;  // cells
    float detailSampleMaxError = 1.0f;  // cells
    // How far (half box) a path end or an agent may be from the mesh and
    // still be snapped onto it.
    glm::vec3 queryHalfExtents{2.0f, 4.0f, 2.0f};
};

struct NavPath {
    std::vector<glm::vec3> corners;  // start, turning points, end
    bool complete = false;           // false: the end was unreachable and the path stops short
    float Length() const;
};

// Triangles of the walkable polygons (their detail meshes), for drawing.
struct NavDebugMesh {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces any previous mesh. False (logged, mesh left empty) when the
    // input is empty or nothing walkable remains.
    bool Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    bool IsBuilt() const;
    const NavBuildSettings& Settings() const;
    int PolygonCount() const;

    // Nearest walkable point within `radius` (a sphere) of `point`. False when
    // there is none; `out` is then left unchanged.
    bool FindNearestWalkable(glm::vec3 point, float radius, glm::vec3& out) const;

    // Corner path from start to end, both snapped onto the mesh within
    // queryHalfExtents. False when either end is off the mesh.
    bool FindPath(glm::vec3 start, glm::vec3 end, NavPath& out) const;

    NavDebugMesh DebugMesh() const;

private:
    friend class NavCrowd;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
