// Buttons: press sequence, handler lists and state looks.
#include "platform/ui/Button.h"

#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace tb {

bool Button::IsInteractable() const { return interactable && EffectiveGroupInteractable(gameObject()); }

Button::State Button::state() const {
    if (!IsInteractable()) return State::Disabled;
    return held_ && inside_ ? State::Pressed : State::Normal;
}

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::ApplyLook() {
    const State s = state();
    if (Graphic* g = Target())
        g->stateTint = s == State::Pressed ? pressedColor : s == State::Disabled ? disabledColor : normalColor;
    if (auto* rt = gameObject().GetComponent<RectTransform>())
        rt->SetVisualScale(glm::vec2(s == State::Pressed ? pressedScale : 1.0f));
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    held_ = true;
    inside_ = true;
    ApplyLook();
    onPointerDown.Invoke();
}

void Button::OnPointerExit(const PointerEventData&) {
    if (!held_ || !inside_) return;
    inside_ = false;
    ApplyLook();
    onPointerExit.Invoke();
}

void Button::OnPointerEnter(const PointerEventData&) {
    if (!held_) return;
    inside_ = true;
    ApplyLook();
}

void Button::OnPointerUp(const PointerEventData&) {
    if (!held_) return;
    held_ = false;
    ApplyLook();
    onPointerUp.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnDisable() {
    held_ = false;
    inside_ = false;
    ApplyLook();
}

void Button::OnCloned(const CloneMap& map) { map.Remap(targetGraphic); }

}  // namespace tb
