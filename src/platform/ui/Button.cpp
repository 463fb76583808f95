// Buttons: press sequence, handler lists and state looks.
#include "platform/ui/Button.h"

#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace tb {

// Works the groups' answer out afresh at every call. Press and click handling use this; only
// RefreshLook goes by the cached list.
bool Button::IsInteractable() const { return interactable && EffectiveGroupInteractable(gameObject()); }

// Disabled outranks a press. Held but slid off reads Normal, and Pressed again on return.
Button::State Button::state() const {
    if (!IsInteractable()) return State::Disabled;
    return held_ && inside_ ? State::Pressed : State::Normal;
}

Graphic* Button::Target() {
    if (Graphic* g = targetGraphic.Get()) return g;
    if (Graphic* g = cache_.ownGraphic.Get()) return g;
    // A lookup that finds no Graphic is repeated at the next call.
    Graphic* g = gameObject().GetComponent<Graphic>();
    cache_.ownGraphic = Handle<Graphic>(g);
    return g;
}

void Button::ApplyLook() {
    const State s = state();
    Graphic* g = Target();
    const glm::vec4 tint = s == State::Pressed ? pressedColor : s == State::Disabled ? disabledColor : normalColor;
    const float scale = s == State::Pressed ? pressedScale : 1.0f;
    if (g) g->stateTint = tint;
    if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->SetVisualScale(glm::vec2(scale));
    look_ = Look{true, s, g, tint, scale};
}

// Caches only which groups lie on the way up, nearest first, until the structure version changes.
// Their flags are read at each call, so a flag change counts without a rebuild.
bool Button::CachedInteractable() {
    if (!interactable) return false;
    if (!cache_.valid || cache_.version != CanvasGroup::StructureVersion()) {
        cache_.list.clear();
        for (const GameObject* o = &gameObject(); o; o = o->parent())
            if (auto* group = o->GetComponent<CanvasGroup>()) cache_.list.push_back(group);
        cache_.version = CanvasGroup::StructureVersion();
        cache_.valid = true;
    }
    // As EffectiveGroupInteractable: switched-off groups count for nothing,
    // and a group that ignores its parents ends the walk.
    for (const CanvasGroup* group : cache_.list) {
        // Checked first, so a switched-off group with ignoreParentGroups does not end the walk.
        if (!group->enabled()) continue;
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

void Button::RefreshLook() {
    const State s = !CachedInteractable() ? State::Disabled : held_ && inside_ ? State::Pressed : State::Normal;
    const glm::vec4& tint = s == State::Pressed ? pressedColor : s == State::Disabled ? disabledColor : normalColor;
    const float scale = s == State::Pressed ? pressedScale : 1.0f;
    Graphic* g = Target();
    // The last test catches a tint overwritten on the graphic from outside, which look_ alone
    // would miss.
    if (look_.applied && look_.state == s && look_.tint == tint && look_.scale == scale && look_.target == g &&
        (!g || g->stateTint == tint))
        return;
    ApplyLook();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    held_ = true;
    inside_ = true;
    ApplyLook();
    onPointerDown.Invoke();
}

// held_ stays true, so coming back in resumes the press and a release outside still fires
// onPointerUp.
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

void Button::OnPointerClick(const PointerEventData&) { Click(); }

// Interactability is tested once, so onClick still runs when a feedback handler clears
// `interactable`.
void Button::Click() {
    if (!IsInteractable()) return;
    onClickFeedback.Invoke();
    onClick.Invoke();
}

// A press cut short here fires no onPointerUp; with held_ false, a later release is ignored.
void Button::OnDisable() {
    held_ = false;
    inside_ = false;
    ApplyLook();
}

void Button::OnCloned(const CloneMap& map) { map.Remap(targetGraphic); }

}  // namespace tb
