// Part attachment: following a posed part of an animated model.
#include "platform/anim/PartAttachment.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Animator.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"

namespace tb {

// An animator that is already set wins. Otherwise the search starts at the parent, so an Animator
// on this same object is not considered, and the result is stored in `animator` to spare later
// calls the walk.
Animator* PartAttachment::Resolve() {
    if (Animator* a = animator.Get()) return a;
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* a = g->GetComponent<Animator>()) {
            animator = a;
            return a;
        }
    return nullptr;
}

void PartAttachment::OnEnable() {
    if (Animator* a = Resolve()) {
        a->AddAttachment(*this);
        registered_ = a;
        Follow();
    }
}

void PartAttachment::OnDisable() {
    // Goes by `registered_` because `animator` may have been reassigned since OnEnable.
    if (Animator* a = registered_.Get()) a->RemoveAttachment(*this);
    registered_.Reset();
}

void PartAttachment::OnCloned(const CloneMap& map) {
    map.Remap(animator);
}

void PartAttachment::Follow() {
    Animator* a = Resolve();
    if (!a) return;
    const glm::mat4 partWorld = a->PartWorldMatrix(part);
    // The offset scales with the model; the rotation drops the scale.
    glm::mat3 axes(partWorld);
    for (int i = 0; i < 3; ++i) {
        const float length = glm::length(axes[i]);
        // A column of almost no length stays as it is, which avoids dividing by zero.
        if (length > 1e-6f) axes[i] /= length;
    }
    const glm::quat partTurn = glm::normalize(glm::quat_cast(axes));
    const glm::vec3 r = glm::radians(localEulerAngles);
    // Applied to a point, the turn about z comes first, then x, then y.
    const glm::quat offsetTurn = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
                                 glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                                 glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    const glm::quat turn = glm::normalize(partTurn * offsetTurn);
    const glm::vec3 point(partWorld * glm::vec4(localPosition, 1.0f));
    transform().SetRotation(turn);
    // Subtracting the scaled, turned grip puts the grip on `point`: with no turn, scale 2, grip
    // (0, 1, 0) and point (5, 3, 0), the object goes to (5, 1, 0).
    transform().SetPosition(point - turn * (grip * transform().lossyScale()));
}

}  // namespace tb
