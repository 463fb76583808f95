// The action panel: the row of large context buttons a facility shows while
// the avatar stands in its zone. Facilities post OnShowUIAction naming one
// button, what pressing it does and what it shows; the panel shows that
// button (alone, or beside the ones already up), or hides everything.
// Pressing a button runs the facility's action and hides the panel, in the
// order the button's row asks for. On a computer, Q and E press the first
// visible button of their key group.
#pragma once
#include <array>
#include <vector>

#include "core/EventID.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
class CanvasGroup;
class UiSystem;
}  // namespace tb
class BaseUI;

class UIAction : public tb::Component {
    TB_COMPONENT(UIAction)
public:
    static constexpr int kButtonCount = 11;

    tb::Handle<BaseUI> popup;                                  // on the same object
    std::array<tb::Handle<tb::Button>, kButtonCount> listBtnAction;
    std::vector<tb::Handle<tb::Button>> qButton;               // pressed by Q, in priority order
    std::vector<tb::Handle<tb::Button>> eButton;               // pressed by E, in priority order
    tb::Handle<tb::CanvasGroup> canvasGroup;                   // its opacity: the panel is visible

    // Index in listBtnAction of an action's button; -1 for None.
    static int ButtonIndex(AllActionPlayer action);

    // The button of an action, or null (None, or not wired).
    tb::Button* ButtonOf(AllActionPlayer action) const;
    // The panel is visible (opacity above 0).
    bool IsVisible() const;
    // Actions whose buttons are visible now, in panel order.
    std::vector<AllActionPlayer> VisibleActions() const;

    void OnShowUIAction(const MessageUIAction& m);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void HideAllButtons();
    void HidePanel();
    void Fill(AllActionPlayer action, tb::Button& button, const MessageUIAction& m);
    // Presses the first active button of a group; false when none is.
    // `ui` (when given) is asked whether the button could take a finger there.
    static bool PressFirstActive(const std::vector<tb::Handle<tb::Button>>& group, const tb::UiSystem* ui);
};
