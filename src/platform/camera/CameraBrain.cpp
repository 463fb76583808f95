// Camera brain: live camera choice, blends, output to the scene view.
#include "platform/camera/CameraBrain.h"

#include <algorithm>

#include "platform/camera/CameraProjection.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/view/SceneView.h"

namespace tb {
namespace {

// A blend is over once it is within float rounding of its duration, so
// 60 steps of 1/60 s end a 1 s blend.
constexpr float kBlendEpsilon = 1e-4f;

}  // namespace

// Members not listed take their defaults, so a copy starts with no hook, nothing shown and
// listener ids from 1.
CameraBrain::CameraBrain(const CameraBrain& other)
    : Component(other), defaultBlend(other.defaultBlend), width_(other.width_), height_(other.height_) {}

CameraBrain* CameraBrain::Of(Engine& engine) {
    return engine.GetService<CameraBrain>();
}

void CameraBrain::OnEnable() {
    Engine& e = engine();
    e.SetService<CameraBrain>(this);
    // The hook captures `this`, so OnDisable must remove it before the brain goes away.
    hook_ = e.AddHook(FramePhase::Tweens, [this] { Step(engine().time().deltaTime()); });
    FindCameras();
}

void CameraBrain::OnDisable() {
    Engine& e = engine();
    e.RemoveHook(hook_);
    hook_ = 0;
    // Another brain may have taken over the service since; its entry must stay.
    if (e.GetService<CameraBrain>() == this) e.SetService<CameraBrain>(nullptr);
}

void CameraBrain::FindCameras() {
    // Cameras that enabled before the brain existed did not find it.
    engine().scenes().ForEachObject([this](GameObject& g) {
        for (const auto& c : g.components())
            if (auto* cam = dynamic_cast<VirtualCamera*>(c.get()); cam && cam->isActiveAndEnabled())
                Register(*cam);
    });
}

// Repeated calls are harmless: a camera already listed is not added again, so FindCameras and the
// camera's own OnEnable may both report it.
void CameraBrain::Register(VirtualCamera& camera) {
    for (const auto& h : cameras_)
        if (h.Get() == &camera) return;
    cameras_.emplace_back(&camera);
}

// Dereferences every handle, so Step must have dropped the dead ones first. Priorities 10, 10 and
// 5 with stamps 3, 7 and 9 pick the second camera: the stamp counts only between equal priorities.
// Returns null for an empty list.
VirtualCamera* CameraBrain::ChooseLive() {
    VirtualCamera* best = nullptr;
    for (const auto& h : cameras_) {
        VirtualCamera* cam = h.Get();
        if (!best || cam->priority > best->priority ||
            (cam->priority == best->priority && cam->activationStamp() > best->activationStamp()))
            best = cam;
    }
    return best;
}

void CameraBrain::Step(float deltaTime) {
    // Drop cameras that died or were switched off; they register again
    // when they enable.
    cameras_.erase(
        std::remove_if(cameras_.begin(), cameras_.end(),
                       [](const Handle<VirtualCamera>& h) { return !h || !h->isActiveAndEnabled(); }),
        cameras_.end());
    // All cameras are solved before the choice, so one that goes live in this step already has a
    // current state to show or blend to.
    for (const auto& h : cameras_) h->UpdateState(deltaTime);

    VirtualCamera* live = ChooseLive();
    VirtualCamera* previous = active_.Get();
    // When no camera is live, active_ is left alone: a camera that was switched off but still
    // exists stays the shown one, in its last state.
    if (live && live != previous) {
        const CameraBlend blend = live->blendIn.value_or(defaultBlend);
        // The very first picture has nothing to blend from, so it is a cut whatever the settings.
        if (!hasOutput_ || blend.IsCut()) {
            blending_ = false;
            blendFrom_.Reset();
        } else {
            // Mid-blend, start again from what is on screen now.
            blendFromPose_ = output_;
            // Interrupting a blend leaves the handle empty, which freezes the start pose;
            // otherwise the outgoing camera goes on refreshing it below.
            blendFrom_ = blending_ ? Handle<VirtualCamera>() : Handle<VirtualCamera>(previous);
            blend_ = blend;
            // The same step adds deltaTime further down, which is how the frame of the switch
            // already counts.
            blendElapsed_ = 0.0f;
            blending_ = true;
        }
        active_ = live;
        // Iterates over a copy because a handler may add or remove listeners. One removed during
        // the round is still called in it.
        const auto listeners = listeners_;
        for (const auto& l : listeners)
            if (l.onSwitch) l.onSwitch(live, previous);
    }

    // Read again after the handlers, which may have changed what active_ refers to.
    VirtualCamera* shown = active_.Get();
    if (!shown) {
        // Nothing live: hold the last picture.
        blending_ = false;
        // With active_ empty this returns at once, so output_, the transform and the view keep
        // their last values.
        Publish();
        return;
    }
    if (!blending_) {
        output_ = shown->State();
    } else {
        // If the source is gone or disabled, blendFromPose_ simply keeps the last pose taken from
        // it.
        if (VirtualCamera* from = blendFrom_.Get(); from && from->isActiveAndEnabled())
            blendFromPose_ = from->State();
        blendElapsed_ += deltaTime;
        if (blendElapsed_ + kBlendEpsilon >= blend_.duration) {
            // The blend is closed and output_ set before the handlers run, so IsBlending() is
            // false inside them. The transform and the view follow only in Publish() below.
            blending_ = false;
            blendFrom_.Reset();
            output_ = shown->State();
            const auto listeners = listeners_;
            for (const auto& l : listeners)
                if (l.onBlend) l.onBlend(shown);
        } else {
            // Both ends may move during the blend. In a 1 s EaseInOut blend at 60 steps per
            // second, the 15th step has elapsed 0.25 and a weight of about 0.16.
            output_ = LerpPose(blendFromPose_, shown->State(), blend_.Weight(blendElapsed_));
        }
    }
    Publish();
}

void CameraBrain::Publish() {
    // Until a first camera is live, hasOutput_ stays false and the brain's own transform is not
    // touched.
    if (!active_) return;
    hasOutput_ = true;
    transform().SetPosition(output_.position);
    transform().SetRotation(output_.rotation);
    if (SceneView* view = engine().GetService<SceneView>()) view->SetCamera(output_);
}

// The plain share of time, not the curve's weight: a quarter through an EaseInOut blend this is
// 0.25.
float CameraBrain::BlendProgress() const {
    if (!blending_ || blend_.duration <= 0.0f) return 1.0f;
    return std::clamp(blendElapsed_ / blend_.duration, 0.0f, 1.0f);
}

void CameraBrain::SetViewport(int width, int height) {
    // At least one pixel each way, so the aspect ratio never divides by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// A SceneView's size wins over the one set by SetViewport, which is used only without a view.
int CameraBrain::viewportWidth() const {
    const SceneView* view = engine().GetService<SceneView>();
    return view ? view->width() : width_;
}

int CameraBrain::viewportHeight() const {
    const SceneView* view = engine().GetService<SceneView>();
    return view ? view->height() : height_;
}

glm::vec3 CameraBrain::WorldToScreenPoint(const glm::vec3& world) const {
    if (const SceneView* view = engine().GetService<SceneView>()) return view->WorldToScreenPoint(world);
    return WorldToScreen(output_, width_, height_, world);
}

glm::vec3 CameraBrain::WorldToViewportPoint(const glm::vec3& world) const {
    if (const SceneView* view = engine().GetService<SceneView>()) return view->WorldToViewportPoint(world);
    return WorldToViewport(output_, width_, height_, world);
}

// Both kinds of listener share one list and one id counter, so RemoveListener needs only the id.
// The unused handler stays null and is skipped when calling.
int CameraBrain::AddCameraActivatedListener(SwitchHandler handler) {
    listeners_.push_back({nextListener_, std::move(handler), nullptr});
    return nextListener_++;
}

int CameraBrain::AddBlendCompleteListener(BlendHandler handler) {
    listeners_.push_back({nextListener_, nullptr, std::move(handler)});
    return nextListener_++;
}

// An unknown id removes nothing.
void CameraBrain::RemoveListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

}  // namespace tb
