// Colour packing and camera helpers.
#include "platform/render/RenderTypes.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace tb {

// Converts colours between hex, float and packed bytes, and builds a camera or reads its axes back
// from the view matrix. Hex keeps red in the high byte while the packed form keeps it in the low
// one, so opaque 0xFF8000 packs to 0xFF0080FF.
glm::vec4 ColorFromHex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

uint32_t PackColor(const glm::vec4& c) {
    // Rounding, not truncating, lets a byte survive UnpackColor and packing again.
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

glm::vec4 UnpackColor(uint32_t p) {
    return {(p & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, ((p >> 16) & 0xFF) / 255.0f, ((p >> 24) & 0xFF) / 255.0f};
}

Camera Camera::LookAt(const glm::vec3& eye, const glm::vec3& target, float fovYDegrees, float aspect, float nearZ,
                      float farZ) {
    Camera c;
    glm::vec3 dir = target - eye;
    // Looking straight down needs another up vector.
    glm::vec3 up = std::abs(glm::normalize(dir).y) > 0.999f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
    c.view = glm::lookAtLH(eye, target, up);
    c.projection = glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearZ, farZ);
    c.position = eye;
    c.leftHanded = true;
    return c;
}

// glm indexes by column first, so view[c][0] walks the first row, which holds the camera's right
// axis in world space.
glm::vec3 Camera::Right() const { return {view[0][0], view[1][0], view[2][0]}; }
glm::vec3 Camera::Up() const { return {view[0][1], view[1][1], view[2][1]}; }
glm::vec3 Camera::Forward() const {
    const glm::vec3 row2(view[0][2], view[1][2], view[2][2]);
    // A right-handed view looks down its negative z axis, so its third row points backwards.
    return leftHanded ? row2 : -row2;
}

}  // namespace tb
