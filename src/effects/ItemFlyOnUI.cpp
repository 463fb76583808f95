/*
 * Moves an interface icon along a straight line and disables its object at the end. Fly and FlyTo
 * both lead to Begin, which fixes the two end points and resets the clock; Update then does the
 * moving. Disabling the object midway cancels the flight.
 */
#include "effects/ItemFlyOnUI.h"

#include <glm/common.hpp>

#include "ui/IconScale.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

void ItemFlyOnUI::Awake() {
    if (!rect) rect = &tb::RectOf(gameObject());
}

void ItemFlyOnUI::OnCloned(const tb::CloneMap& map) {
    map.Remap(rect);
    map.Remap(target);
}

void ItemFlyOnUI::Fly(tb::RectTransform& targetFly) {
    target = &targetFly;
    Begin(targetFly.CanvasPosition());
}

void ItemFlyOnUI::FlyTo(glm::vec2 canvasPoint) {
    // Drops the target of an earlier flight, so that a reused icon does not pulse it on arrival.
    target.Reset();
    Begin(canvasPoint);
}

void ItemFlyOnUI::Begin(glm::vec2 to) {
    // A flight may be started before Awake has found the rectangle.
    if (!rect) rect = &tb::RectOf(gameObject());
    start = glm::vec3(rect->CanvasPosition(), 0.0f);
    end = glm::vec3(to, 0.0f);
    elapsed_ = 0.0f;
    flying_ = true;
    transform().SetLocalScale(glm::vec3(1.25f));
}

void ItemFlyOnUI::OnDisable() { flying_ = false; }

void ItemFlyOnUI::Update() {
    if (!flying_) return;
    elapsed_ += engine().time().deltaTime();
    if (elapsed_ > kFlightSeconds) {
        flying_ = false;
        if (tb::RectTransform* t = target.Get())
            if (auto* pulse = t->gameObject().GetComponent<IconScale>()) pulse->Scale();
        gameObject().SetActive(false);
        return;
    }
    // Halfway, at 0.3 s, t is 0.5 and the scale is 1.025.
    const float t = glm::clamp(elapsed_ / kFlightSeconds, 0.0f, 1.0f);
    const glm::vec3 p = start + (end - start) * t;
    if (tb::RectTransform* own = rect.Get()) own->SetCanvasPosition(glm::vec2(p));
    // Big where it pops out of the farm, smaller as it goes into the icon.
    transform().SetLocalScale(glm::vec3(glm::mix(1.25f, 0.8f, t)));
}
