// The farm screen for the player's hands: right-handed (the default) the
// joystick starts under the left thumb and the action buttons sit bottom
// right; left-handed both change sides. Applied when the farm's canvas
// starts and whenever the option changes in the settings.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class JoystickView;
}

class HandedLayout : public tb::Component {
    TB_COMPONENT(HandedLayout)
public:
    // The share of the screen's width on the action buttons' side where a
    // press does not start the joystick.
    static constexpr float kButtonSide = 0.28f;
    static constexpr float kMargin = 56.0f;  // the button row's distance from the screen's side

    tb::Handle<tb::JoystickView> joystick;
    tb::Handle<tb::GameObject> buttons;  // the action panel's button row

    bool leftHanded() const { return left_; }
    void Apply(bool leftHanded);

    void Start() override;
    void OnDestroy() override;

private:
    void OnChangeOptions();
    bool left_ = false;
    bool listening_ = false;
};
