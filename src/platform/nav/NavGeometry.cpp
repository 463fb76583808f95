// Collects navmesh build input; see NavGeometry.h.
#include "platform/nav/NavGeometry.h"

#include <glm/geometric.hpp>

#include <utility>

namespace tb {

void NavGeometry::AddGroundTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // Recast takes a triangle as walkable only when its normal points up,
    // with the normal = (b - a) x (c - a).
    if (glm::cross(b - a, c - a).y < 0.0f) std::swap(b, c);
    const auto base = static_cast<std::uint32_t>(groundVertices_.size());
    groundVertices_.push_back(a);
    groundVertices_.push_back(b);
    groundVertices_.push_back(c);
    groundIndices_.insert(groundIndices_.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddGroundQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    AddGroundTriangle(a, b, c);
    AddGroundTriangle(a, c, d);
}

void NavGeometry::AddGroundBox(glm::vec3 center, glm::vec3 halfExtents, const glm::quat& rotation) {
    const glm::quat r = glm::normalize(rotation);
    const glm::vec3 h = halfExtents;
    auto corner = [&](float x, float z) { return center + r * glm::vec3(x * h.x, h.y, z * h.z); };
    AddGroundQuad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
}

void NavGeometry::AddObstacleBox(glm::vec3 center, glm::vec3 halfExtents, const glm::quat& rotation) {
    obstacles_.push_back({center, halfExtents, glm::normalize(rotation)});
}

void NavGeometry::Clear() {
    groundVertices_.clear();
    groundIndices_.clear();
    obstacles_.clear();
}

}  // namespace tb
