// Internal to the tween library: the shapes of shakes, punches and jumps,
// each a pure function of the record and the time, so that a tween can be
// evaluated at any moment (sequences seek their members) and needs no
// per-tween buffers.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tb::tween_detail {

struct Node;

// Euler degrees to a rotation in the transform's convention (Z, then X,
// then Y).
glm::quat EulerToQuat(const glm::vec3& degrees);

// Offset of a shake at eased time p in [0, 1]: zero at both ends.
glm::vec3 ShakeOffset(const Node& n, float p);
// Offset of a punch at eased time p in [0, 1]: zero at both ends.
glm::vec3 PunchOffset(const Node& n, float p);
// Height above the ground track of a jump at time t in [0, 1].
float JumpHeight(const Node& n, float t);

}  // namespace tb::tween_detail
