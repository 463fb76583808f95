// Turns a world-space label toward the camera's orientation a little each
// frame, so it settles facing the same way as the camera within a fraction
// of a second.
#pragma once
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Component.h"

class RotateToCamera : public tb::Component {
    TB_COMPONENT(RotateToCamera)
public:
    // Normalised linear interpolation along the shorter way; t in 0..1.
    static glm::quat Nlerp(const glm::quat& from, const glm::quat& to, float t);

    void Update() override;
};
