// A small farm-like test scene for navigation: a 20 x 20 ground with a wall
// across the middle (x = 0, z from -5 to 5) that paths must go around.
#pragma once
#include "platform/nav/NavMesh.h"

#include <cmath>

namespace tb::navtest {

inline constexpr float kWallHalfX = 0.5f;
inline constexpr float kWallHalfZ = 5.0f;

inline NavGeometry WalledGround() {
    NavGeometry g;
    g.AddGroundQuad({-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10});
    g.AddObstacleBox({0, 1, 0}, {kWallHalfX, 1, kWallHalfZ});
    return g;
}

inline bool InsideWall(glm::vec3 p, float margin = 0.0f) {
    return std::abs(p.x) < kWallHalfX + margin && std::abs(p.z) < kWallHalfZ + margin;
}

}  // namespace tb::navtest
