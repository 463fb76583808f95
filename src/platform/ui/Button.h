// A pressable button. Press-handler lists run in the order added:
// onPointerDown when a press lands on it, onPointerExit when the held
// pointer leaves it, onPointerUp when the press ends (wherever), onClick
// when the press ends over it. Looks: the target graphic is tinted
// normal / pressed / disabled, and a pressed button draws slightly smaller
// (drawing only: its hit area stays). A button is interactable when its
// own flag and every panel group above it are; a disabled button still
// blocks the pointer but hears nothing.
#pragma once
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace tb {

class CanvasGroup;
class Graphic;

class Button : public Component, public IPointerHandler {
    TB_COMPONENT(Button)
public:
    enum class State { Normal, Pressed, Disabled };

    bool interactable = true;
    UiEvent onClick;
    // Runs on every click before onClick: the button's own feedback (its
    // squash, its click sound), which game code re-binding onClick with
    // RemoveAll must leave in place.
    UiEvent onClickFeedback;
    UiEvent onPointerDown;
    UiEvent onPointerUp;
    UiEvent onPointerExit;
    Handle<Graphic> targetGraphic;  // empty: the first graphic on the object
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.88f, 0.88f, 0.88f, 1.0f};  // the house style: 12 % darker
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.93f;
    // Keys and controllers start on this button when its panel opens.
    bool focusDefault = false;

    bool IsInteractable() const;
    // A click as a pointer released over it gives: nothing when it is not
    // interactable, else the feedback and then onClick. Keys and controller
    // buttons that press a button on screen go through here too.
    void Click();
    State state() const;
    // A press is held on it (whether or not the pointer is over it now).
    bool isHeld() const { return held_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    bool PointerInteractable() const override { return IsInteractable(); }

    // Keeps the look up to date; it is written only when something it
    // depends on changed (press, interactable flags, groups, colours).
    void LateUpdate() override { RefreshLook(); }
    void OnEnable() override { ApplyLook(); }
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;
    void OnTransformParentChanged() override { cache_.valid = false; }

private:
    Graphic* Target();
    void ApplyLook();
    void RefreshLook();
    // IsInteractable() from the cached list of groups above the button.
    bool CachedInteractable();

    // The panel groups on the object and above it, nearest first, as found
    // at CanvasGroup::StructureVersion() `version`, and the object's own
    // first graphic (the target when none is set; components are only
    // ever appended, so it stays the first until it is destroyed). A copy
    // starts empty.
    struct Cache {
        Cache() = default;
        Cache(const Cache&) {}
        Cache& operator=(const Cache&) {
            valid = false;
            ownGraphic.Reset();
            return *this;
        }
        bool valid = false;
        uint64_t version = 0;
        std::vector<CanvasGroup*> list;
        Handle<Graphic> ownGraphic;
    };
    // What the look was last written from.
    struct Look {
        bool applied = false;
        State state = State::Normal;
        Graphic* target = nullptr;
        glm::vec4 tint{1.0f};
        float scale = 1.0f;
    };

    bool held_ = false;
    bool inside_ = false;
    Cache cache_;
    Look look_;
};

}  // namespace tb
