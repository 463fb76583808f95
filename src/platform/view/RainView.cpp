/*
 * Runs a rain simulation that is created on the first start and stepped in late update around a
 * centre taken from the camera, or from the object when there is no scene view. Drawing is
 * separate: enabling adds a scene view pass that reads the same effect, and disabling removes it.
 * Either path can run before the effect exists, so both check for null.
 */
#include "platform/view/RainView.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/view/SceneView.h"

namespace tb {

RainView::RainView(const RainView& other) : Component(other), settings(other.settings) {}

RainView::~RainView() = default;

void RainView::StartRain() {
    // Later starts reuse the same effect, so a seed is drawn from the engine's random generator
    // only once.
    if (!effect_) effect_ = std::make_unique<RainEffect>(settings, engine().random().NextU64());
    effect_->Start();
}

void RainView::StopRain() {
    if (effect_) effect_->Stop();
}

glm::vec3 RainView::CameraTarget(const CameraPose& pose) {
    const glm::vec3 forward = pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    if (forward.y < -1e-3f) {
        // Solves position.y + t * forward.y = 0: a height of 10 and forward.y of -0.5 give t = 20.
        // A camera below the ground gets a negative t and uses the fallback.
        const float t = -pose.position.y / forward.y;
        if (t > 0.0f) return pose.position + forward * t;
    }
    return pose.position + forward * 10.0f;
}

void RainView::OnEnable() { AddPass(); }

void RainView::OnDisable() { RemovePass(); }

void RainView::LateUpdate() {
    if (!effect_) return;
    const SceneView* view = engine().GetService<SceneView>();
    const glm::vec3 centre = view ? CameraTarget(view->cameraPose()) : transform().position();
    effect_->Update(float(engine().time().deltaTime()), centre);
}

void RainView::AddPass() {
    SceneView* view = engine().GetService<SceneView>();
    // A non-zero pass_ means a pass is already added, so a second one is never stacked on it.
    if (!view || pass_ != 0) return;
    pass_ = view->AddPass([this](Renderer& renderer) {
        if (effect_ && effect_->IsVisible()) renderer.DrawRain(*effect_);
    });
}

void RainView::RemovePass() {
    if (pass_ == 0) return;
    if (SceneView* view = engine().GetService<SceneView>()) view->RemovePass(pass_);
    pass_ = 0;
}

}  // namespace tb
