// One shot the camera rig can show: where a camera would stand, where it
// would look and through which lens. A virtual camera does not draw; the
// CameraBrain shows the live one of highest priority and blends between
// them. Switching a virtual camera's object (or the component) on and off is
// how the game asks for a view.
//
// Body (position):
//   Fixed       the camera stands at its own object's position;
//   Transposer  it keeps `followOffset` (world axes) from the follow
//               target, closing gaps with `damping` per axis. Without a
//               follow target it behaves as Fixed.
// Aim (rotation):
//   Fixed       the object's own rotation;
//   HardLookAt  straight at the look-at target (+ `lookAtOffset`). Without
//               a look-at target it behaves as Fixed.
// Every enabled virtual camera updates each brain step, live or not, and
// writes its pose to its own transform. A camera that was off snaps to its
// target on its first update instead of damping in from where it was.
#pragma once
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "platform/camera/CameraBlend.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {

enum class CameraBody { Fixed, Transposer };
enum class CameraAim { Fixed, HardLookAt };

struct CameraLens {
    float fieldOfView = 40.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 300.0f;
};

class VirtualCamera : public Component {
    TB_COMPONENT(VirtualCamera)
public:
    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera& other);

    int priority = 10;  // the highest live priority is shown

    CameraBody body = CameraBody::Transposer;
    Handle<GameObject> follow;
    glm::vec3 followOffset{0.0f, 10.0f, -10.0f};  // world axes, from the follow target
    // Seconds to close 99 % of a gap on each world axis; 0 follows rigidly.
    glm::vec3 damping{1.0f, 1.0f, 1.0f};

    CameraAim aim = CameraAim::HardLookAt;
    Handle<GameObject> lookAt;
    glm::vec3 lookAtOffset{0.0f};  // world axes, added to the look-at target

    CameraLens lens;
    // How the rig blends into this camera; unset: the brain's default blend.
    std::optional<CameraBlend> blendIn;

    // The pose of the last update (what the brain shows when this is live).
    const CameraPose& State() const { return state_; }
    // Forget the damped position: the next update snaps to the target
    // (after the target was placed somewhere new).
    void Snap() { stateValid_ = false; }
    // Orders activations for priority ties: larger = switched on later.
    uint64_t activationStamp() const { return stamp_; }

    // Brain side: computes this step's pose.
    void UpdateState(float deltaTime);

    void OnEnable() override;
    void OnCloned(const CloneMap& map) override;

private:
    CameraPose state_;
    bool stateValid_ = false;
    uint64_t stamp_ = 0;
};

}  // namespace tb
