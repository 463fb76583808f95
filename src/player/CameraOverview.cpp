/*
 * Points the farm's virtual cameras and sets the main camera's lens. The view calls move one
 * shared follow point to their target and then switch a camera object on; the hide calls only
 * switch it off, leaving the point where it was. Zooming changes nothing but the target lens,
 * which LateUpdate turns into the field of view actually shown. The tutorial view runs as a chain:
 * a tween moves the follow point, and its completion starts a timer that switches the camera off.
 */
#include "player/CameraOverview.h"

#include <cmath>

#include <glm/trigonometric.hpp>

#include "core/GameManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"
#include "platform/ui/UiSystem.h"
#include "platform/tween/Tweens.h"

CameraOverview* CameraOverview::instance = nullptr;

void CameraOverview::Awake() { tb::ClaimInstance(instance, *this); }

void CameraOverview::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void CameraOverview::OnCloned(const tb::CloneMap& map) {
    map.Remap(virtualCamera);
    map.Remap(tutorialCamera);
    map.Remap(mainCam);
    map.Remap(virtualCameraCustomer);
    map.Remap(posCameraFollow);
}

void CameraOverview::SetLive(const tb::Handle<tb::VirtualCamera>& camera, bool live) {
    if (tb::VirtualCamera* c = camera.Get()) c->gameObject().SetActive(live);
}

void CameraOverview::PlaceFollowPoint(const glm::vec3& position) {
    if (tb::GameObject* follow = posCameraFollow.Get()) follow->transform().SetPosition(position);
}

void CameraOverview::ViewTarget(tb::Transform& target) {
    PlaceFollowPoint(target.position());
    SetLive(virtualCamera, true);
}

void CameraOverview::HideTarget() { SetLive(virtualCamera, false); }

void CameraOverview::ViewTargetCustomer(tb::Transform& target) {
    PlaceFollowPoint(target.position());
    SetLive(virtualCameraCustomer, true);
}

void CameraOverview::HideTargetCustomer() { SetLive(virtualCameraCustomer, false); }

// Flips only the goal between 60 and 80 degrees; LateUpdate moves the lens there over the
// following frames.
void CameraOverview::ZoomCamera() { targetFov = targetFov == kFovNear ? kFovFar : kFovNear; }

void CameraOverview::ViewTargetTutorial(tb::Transform& target) {
    SetLive(tutorialCamera, true);
    tb::GameObject* follow = posCameraFollow.Get();
    if (!follow) return;
    const tb::GameObject* player = GameManager::instance ? GameManager::instance->player.Get() : nullptr;
    // A glide already running gives way to this one (its hold never starts).
    tb::KillTweensOf(*follow);
    // Drops a hold left from an earlier glide that had already arrived; its timer would otherwise
    // switch the tutorial camera off in the middle of this one.
    tutorialHold_.Dispose();
    PlaceFollowPoint(player ? player->transform().position() : follow->transform().position());
    const glm::vec3 goal = target.position();
    // The tween belongs to the follow object, not to this component, so the completion looks the
    // director up through a handle in case it has been destroyed by then.
    const tb::Handle<CameraOverview> self(this);
    tb::TweenMove(follow->transform(), goal, kGlideSeconds).SetEase(tb::Ease::Linear).OnComplete([self] {
        CameraOverview* director = self.Get();
        if (!director) return;
        director->tutorialHold_ = director->engine().scheduler().Timer(
            *director, tb::Until::Destroyed, kHoldSeconds, [director] { SetLive(director->tutorialCamera, false); });
    });
}

float CameraOverview::FramedFov(float fov, float aspect) {
    if (!(aspect > kWidestFramedAspect)) return fov;
    // Scaling the half-angle's tangent keeps the visible width fixed. At 16:9 a 60 degree lens
    // gives 0.577 * 0.75 = 0.433, so about 46.8 degrees.
    const float halfTan = std::tan(glm::radians(fov) * 0.5f) * kWidestFramedAspect / aspect;
    return glm::degrees(2.0f * std::atan(halfTan));
}

void CameraOverview::LateUpdate() {
    tb::VirtualCamera* cam = mainCam.Get();
    if (!cam) return;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const glm::vec2 screen = ui ? ui->screenSize() : glm::vec2(0.0f);
    // Without a UI system or a screen height there is no aspect to divide by, so the lens is used
    // unframed.
    const float goal = screen.y > 0.0f ? FramedFov(targetFov, screen.x / screen.y) : targetFov;
    float& fov = cam->lens.fieldOfView;
    if (fov == goal) return;
    // A changed screen shape re-frames at once; a zoom glides.
    if (goal != shownGoal_ && targetFov == shownTarget_) {
        fov = goal;
    } else {
        // Covers a tenth of the remaining way each frame: from 60 towards 80 it shows 62, then
        // 63.8.
        fov += (goal - fov) * 0.1f;
        // A tenth of the rest never quite arrives: settle once it cannot be seen.
        if (std::fabs(goal - fov) < 0.01f) fov = goal;
    }
    // Both values are kept so that the next frame can tell a changed screen shape (goal differs,
    // targetFov does not) from a zoom.
    shownGoal_ = goal;
    shownTarget_ = targetFov;
}
