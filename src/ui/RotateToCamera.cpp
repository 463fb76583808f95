/*
 * Blends the label's rotation toward the camera's by a share that grows with the frame time.
 */
#include "ui/RotateToCamera.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/view/SceneView.h"

glm::quat RotateToCamera::Nlerp(const glm::quat& from, const glm::quat& to, float t) {
    // A quaternion and its negative are the same rotation; the sign picks the shorter arc.
    const glm::quat target = glm::dot(from, to) < 0.0f ? -to : to;
    return glm::normalize(from * (1.0f - t) + target * t);
}

void RotateToCamera::Update() {
    const tb::SceneView* view = engine().GetService<tb::SceneView>();
    if (!view) return;
    // A 0.02 s frame gives 0.2; from 0.1 s up the label snaps without overshooting.
    const float t = std::min(float(engine().time().deltaTime()) * 10.0f, 1.0f);
    transform().SetRotation(Nlerp(transform().rotation(), view->cameraPose().rotation, t));
}
