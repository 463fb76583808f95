// The one place the farm steers its view. The rig's main camera follows the
// avatar and is zoomed between two lenses; three view cameras look at a
// shared follow point and take over (by priority) while their object is
// active: a facility close-up, a customer at the counter and the tutorial
// glide that pans from the avatar to a named object and back.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class VirtualCamera;
}

class CameraOverview : public tb::Component {
    TB_COMPONENT(CameraOverview)
public:
    static constexpr float kFovNear = 60.0f;
    static constexpr float kFovFar = 80.0f;
    static constexpr float kGlideSeconds = 1.0f;
    static constexpr double kHoldSeconds = 2.0;
    // The farm is framed for tall screens. On a screen wider than 4:3 the
    // lens narrows so that it sees no more across than a 4:3 screen would;
    // a desktop or 21:9 window then shows the farm, not the land beyond it.
    static constexpr float kWidestFramedAspect = 4.0f / 3.0f;
    // The vertical field of view shown for a lens on a screen of this
    // width / height.
    static float FramedFov(float fov, float aspect);

    static CameraOverview* instance;

    tb::Handle<tb::VirtualCamera> virtualCamera;          // facility popups
    tb::Handle<tb::VirtualCamera> tutorialCamera;         // the glide after a level-up
    tb::Handle<tb::VirtualCamera> mainCam;                // follows the avatar; zoomed
    tb::Handle<tb::VirtualCamera> virtualCameraCustomer;  // a customer at the counter
    tb::Handle<tb::GameObject> posCameraFollow;           // what the view cameras look at
    float targetFov = kFovNear;

    void ViewTarget(tb::Transform& target);
    void HideTarget();
    void ViewTargetCustomer(tb::Transform& target);
    void HideTargetCustomer();
    void ZoomCamera();
    void ViewTargetTutorial(tb::Transform& target);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    static void SetLive(const tb::Handle<tb::VirtualCamera>& camera, bool live);
    void PlaceFollowPoint(const glm::vec3& position);
    tb::Subscription tutorialHold_;
    float shownGoal_ = kFovNear;    // the lens last aimed at, after the screen's framing
    float shownTarget_ = kFovNear;  // targetFov at that moment
};
