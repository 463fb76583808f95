/*
 * Fades a zone's ground ring in and out as the avatar's collider enters and leaves. The trigger
 * callbacks and OnEnable all work on the marker's tint, whose alpha alone decides what is seen,
 * and each stops a running fade before setting a new course. AddCircleMarker builds the ring and
 * hands it to the component.
 */
#include "player/CircleArea.h"

#include "platform/physics/Collider.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/view/MeshRenderer.h"
#include "player/RingModel.h"

namespace {
const std::string kPlayerTag = "MainPlayer";
}

void CircleArea::Awake() {
    // A marker already assigned is kept; the search only fills an empty handle.
    if (objCircle) return;
    tb::GameObject* found = gameObject().Find("Circle");
    if (!found || !found->GetComponent<tb::MeshRenderer>()) {
        found = nullptr;
        for (const auto& child : gameObject().children())
            if (child->GetComponent<tb::MeshRenderer>()) {
                found = child.get();
                break;
            }
    }
    objCircle = found;
}

void CircleArea::OnEnable() {
    if (tb::MeshRenderer* marker = Marker()) {
        // A fade still running would go on writing the tint and undo the reset to transparent
        // below.
        tb::KillTweensOf(*marker);
        marker->tint = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    }
}

void CircleArea::OnTriggerEnter(tb::Collider& other) {
    if (other.gameObject().CompareTag(kPlayerTag)) FadeTo(1.0f);
}

void CircleArea::OnTriggerExit(tb::Collider& other) {
    if (other.gameObject().CompareTag(kPlayerTag)) FadeTo(0.0f);
}

// Points a clone's marker at its own copied ring, so that it does not fade the source's.
void CircleArea::OnCloned(const tb::CloneMap& map) { map.Remap(objCircle); }

tb::MeshRenderer* CircleArea::Marker() const {
    tb::GameObject* circle = objCircle.Get();
    return circle ? circle->GetComponent<tb::MeshRenderer>() : nullptr;
}

void CircleArea::FadeTo(float alpha) {
    tb::MeshRenderer* marker = Marker();
    if (!marker) return;
    // Leaving during the fade-in must replace that tween, or two would write the same tint; the
    // new one starts from the current alpha, so the ring does not jump.
    tb::KillTweensOf(*marker);
    tb::TweenVec4(
        *marker, [](tb::MeshRenderer& m) { return m.tint; }, [](tb::MeshRenderer& m, glm::vec4 c) { m.tint = c; },
        glm::vec4(1.0f, 1.0f, 1.0f, alpha), kFadeSeconds);
}

CircleArea& AddCircleMarker(tb::GameObject& zone, glm::vec3 localPosition, float diameter) {
    EnsureRingModel(zone.engine());
    tb::GameObject* circle = zone.Find("Circle");
    if (!circle) circle = &zone.CreateChild("Circle");
    circle->transform().SetLocalPosition(localPosition);
    // Only the ground axes are scaled; the height stays at 1.
    circle->transform().SetLocalScale(glm::vec3(diameter, 1.0f, diameter));
    auto* renderer = circle->GetComponent<tb::MeshRenderer>();
    if (!renderer) renderer = &circle->AddComponent<tb::MeshRenderer>(kRingModel);
    renderer->castShadows = false;
    renderer->unlit = true;
    renderer->tint = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    auto& area = zone.AddComponent<CircleArea>();
    area.objCircle = circle;
    return area;
}
