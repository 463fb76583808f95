// NavMesh internals shared with NavCrowd. Private to the nav library: only
// its .cpp files include Recast/Detour.
#pragma once
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace tb {

namespace nav_detail {
// The one polygon flag: "walkable". Detour's default filter rejects flag 0.
inline constexpr unsigned short kWalkFlag = 0x01;
inline constexpr int kMaxPathPolys = 512;
inline constexpr int kMaxQueryNodes = 4096;

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

inline const float* Ptr(const glm::vec3& v) { return &v.x; }
inline glm::vec3 Vec(const float* p) { return glm::vec3(p[0], p[1], p[2]); }
}  // namespace nav_detail

struct NavMesh::Impl {
    NavBuildSettings settings;
    std::unique_ptr<dtNavMesh, nav_detail::NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, nav_detail::NavQueryDeleter> query;
    dtQueryFilter filter;  // includes kWalkFlag

    Impl() {
        filter.setIncludeFlags(nav_detail::kWalkFlag);
        filter.setExcludeFlags(0);
    }

    // Nearest polygon to p within the given half box; 0 when none.
    dtPolyRef Nearest(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3& onMesh) const;
    // Straight corner path along a polygon corridor.
    bool StraightPath(const glm::vec3& start, const glm::vec3& end, const dtPolyRef* polys, int count,
                      std::vector<glm::vec3>& corners) const;
};

}  // namespace tb
