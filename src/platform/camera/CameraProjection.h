// Projection of world points through a camera pose onto a picture of a
// given size: the same maths as SceneView, for runs without one.
#pragma once
#include <glm/vec3.hpp>

#include "platform/view/SceneView.h"

namespace tb {

// Viewport coordinates: x and y in 0..1 (y up), z = depth in front of the
// camera in metres (z <= 0: behind it).
glm::vec3 WorldToViewport(const CameraPose& pose, int width, int height, const glm::vec3& world);
// Screen pixels: x right, y down from the top-left corner, z as above.
glm::vec3 WorldToScreen(const CameraPose& pose, int width, int height, const glm::vec3& world);

}  // namespace tb
