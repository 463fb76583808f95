// Virtual camera: body and aim solving with damping.
#include "platform/camera/VirtualCamera.h"

#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"

namespace tb {
namespace {

// Activation order across every game of the process; only the order
// matters, so sharing the counter changes nothing between games.
uint64_t g_nextStamp = 1;

// Damping closes 99 % of a gap in `seconds`: the rest shrinks by
// exp(-ln(100) / seconds) per second, the same at any frame rate.
float Damp(float current, float target, float seconds, float deltaTime) {
    if (seconds <= 0.0f) return target;
    constexpr float kLn100 = 4.60517019f;
    const float keep = std::exp(-kLn100 / seconds * deltaTime);
    return target + (current - target) * keep;
}

}  // namespace

VirtualCamera::VirtualCamera(const VirtualCamera& other)
    : Component(other),
      priority(other.priority),
      body(other.body),
      follow(other.follow),
      followOffset(other.followOffset),
      damping(other.damping),
      aim(other.aim),
      lookAt(other.lookAt),
      lookAtOffset(other.lookAtOffset),
      lens(other.lens),
      blendIn(other.blendIn) {}

void VirtualCamera::OnEnable() {
    stamp_ = g_nextStamp++;
    stateValid_ = false;
    if (CameraBrain* brain = engine().GetService<CameraBrain>()) brain->Register(*this);
}

void VirtualCamera::OnCloned(const CloneMap& map) {
    map.Remap(follow);
    map.Remap(lookAt);
}

void VirtualCamera::UpdateState(float deltaTime) {
    Transform& own = transform();
    glm::vec3 position = own.position();
    if (body == CameraBody::Transposer && follow) {
        const glm::vec3 target = follow->transform().position() + followOffset;
        if (!stateValid_) {
            position = target;
        } else {
            position = state_.position;
            for (int axis = 0; axis < 3; ++axis)
                position[axis] = Damp(position[axis], target[axis], damping[axis], deltaTime);
        }
    }

    glm::quat rotation = own.rotation();
    if (aim == CameraAim::HardLookAt && lookAt) {
        const glm::vec3 dir = lookAt->transform().position() + lookAtOffset - position;
        const float length = glm::length(dir);
        if (length > 1e-5f) {
            const glm::vec3 d = dir / length;
            // Straight up or down has no horizon: keep screen-up along world +Z.
            const glm::vec3 up = std::abs(d.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            rotation = glm::quatLookAtLH(d, up);
        }
    }

    state_.position = position;
    state_.rotation = glm::normalize(rotation);
    state_.fieldOfView = lens.fieldOfView;
    state_.nearClip = lens.nearClip;
    state_.farClip = lens.farClip;
    stateValid_ = true;
    if (body == CameraBody::Transposer && follow) own.SetPosition(position);
    if (aim == CameraAim::HardLookAt && lookAt) own.SetRotation(state_.rotation);
}

}  // namespace tb
