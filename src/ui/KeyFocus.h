// Plays the interface with keys and a controller. The buttons of the
// newest popup that closes on Escape take the focus (or, with no popup,
// the heads-up display's buttons after Tab / the controller's Back); the
// arrows, the d-pad and the left stick move it, Return (the controller's
// Start) presses the focused button, and so does Space (the controller's
// A) in every popup that has no Space key of its own. Escape / B still
// closes the popup (UIController). The ring shows from the first key or
// controller press and hides on the first pointer press; while it shows
// the arrows and the stick belong to the focus, not to the farmer.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/FocusNavigator.h"

namespace tb {
class GameObject;
}
class BaseUI;

class KeyFocus : public tb::Component {
    TB_COMPONENT(KeyFocus)
public:
    // Stick travel past which it points a way.
    static constexpr float kStickThreshold = 0.5f;
    // Frames after a new scope during which a missing focus is looked for
    // every frame (a popup scaling in shows its buttons late).
    static constexpr int kRetryFrames = 90;
    // Frames between checks that the focused button still takes a press.
    static constexpr int kCheckEvery = 6;

    // The heads-up display holds the focus (Tab / Back toggles it).
    bool hudFocus() const { return hudFocus_; }

    void Update() override;

private:
    tb::FocusDirection HeldDirection() const;

    bool hudFocus_ = false;
    tb::Handle<tb::GameObject> lastPopup_;
    tb::FocusRepeat repeat_;
    int retryFrames_ = 0;
    int sinceCheck_ = 0;
};
