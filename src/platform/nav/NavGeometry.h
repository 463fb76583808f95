// Input of a navmesh build: walkable ground surfaces and solid obstacles,
// gathered from the scene. Ground triangles may be given in either winding;
// they are turned to face up. Obstacles are never walkable, not even on top.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace tb {

struct NavObstacleBox {
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class NavGeometry {
public:
    // Walkable where the slope allows.
    void AddGroundTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
    // a, b, c, d in order around the quad.
    void AddGroundQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d);
    // The top face of a box (a ground slab or raised platform) is walkable.
    void AddGroundBox(glm::vec3 center, glm::vec3 halfExtents,
                      const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A solid box: blocks walking through it and under it (when the gap is
    // lower than the agent), and its top is not walkable.
    void AddObstacleBox(glm::vec3 center, glm::vec3 halfExtents,
                        const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    bool Empty() const { return groundIndices_.empty(); }
    void Clear();

    const std::vector<glm::vec3>& GroundVertices() const { return groundVertices_; }
    const std::vector<std::uint32_t>& GroundIndices() const { return groundIndices_; }
    const std::vector<NavObstacleBox>& Obstacles() const { return obstacles_; }

private:
    std::vector<glm::vec3> groundVertices_;
    std::vector<std::uint32_t> groundIndices_;  // three per triangle
    std::vector<NavObstacleBox> obstacles_;
};

}  // namespace tb
