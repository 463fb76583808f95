// World-to-viewport and world-to-screen projection through a camera pose.
#include "platform/camera/CameraProjection.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/RenderTypes.h"

namespace tb {

glm::vec3 WorldToViewport(const CameraPose& pose, int width, int height, const glm::vec3& world) {
    // A pose looks along its local +Z axis.
    const glm::vec3 forward = pose.rotation * glm::vec3(0, 0, 1);
    const Camera cam =
        Camera::LookAt(pose.position, pose.position + forward, pose.fieldOfView,
                       float(std::max(1, width)) / float(std::max(1, height)), pose.nearClip, pose.farClip);
    const glm::vec4 viewPos = cam.view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = cam.projection * viewPos;
    // The point lies level with the camera, where the division below would blow up; it gets the
    // picture's centre with depth 0, which callers read as not in front.
    if (std::abs(clip.w) < 1e-6f) return {0.5f, 0.5f, 0.0f};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to 0..1. Depth comes from view space, so it stays in metres.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, viewPos.z};
}

glm::vec3 WorldToScreen(const CameraPose& pose, int width, int height, const glm::vec3& world) {
    const glm::vec3 v = WorldToViewport(pose, width, height, world);
    // Flips y: on a 960 pixel high picture, viewport y 0.75 becomes 240 pixels from the top.
    return {v.x * float(width), (1.0f - v.y) * float(height), v.z};
}

}  // namespace tb
