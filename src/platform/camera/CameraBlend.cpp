// Blend curves and pose interpolation of the camera rig.
#include "platform/camera/CameraBlend.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace tb {

float CameraBlend::Weight(float elapsed) const {
    // Also guards the division below: past this line the duration is above zero.
    if (IsCut()) return 1.0f;
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    switch (style) {
        case BlendStyle::Linear:
            return t;
        case BlendStyle::EaseInOut:
            // At a quarter of the time the weight is 0.0625 * 2.5, about 0.16; at half time it is
            // 0.5.
            return t * t * (3.0f - 2.0f * t);
        case BlendStyle::Cut:
            break;
    }
    return 1.0f;
}

CameraPose LerpPose(const CameraPose& from, const CameraPose& to, float t) {
    CameraPose out;
    out.position = glm::mix(from.position, to.position, t);
    // Slerp takes the shorter way round; normalizing keeps rounding from pulling the result off
    // unit length.
    out.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, t));
    out.fieldOfView = glm::mix(from.fieldOfView, to.fieldOfView, t);
    out.nearClip = glm::mix(from.nearClip, to.nearClip, t);
    out.farClip = glm::mix(from.farClip, to.farClip, t);
    return out;
}

}  // namespace tb
