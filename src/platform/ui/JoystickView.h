// The on-screen joystick: shows the input layer's dynamic virtual joystick
// (a base ring where the finger went down in the lower part of the screen,
// a knob under the finger) and hides it on release. Presses the interface
// took never start it. The game's movement reads Direction().
//
// Put it on a full-screen object of a canvas; it makes its "Base" and
// "Knob" children (round images that are not raycast targets) when they
// are missing. It updates in the input phase, right after pointer routing.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/input/VirtualJoystick.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace tb {

class RectTransform;

class JoystickView : public Component {
    TB_COMPONENT(JoystickView)
public:
    VirtualJoystickConfig config;
    glm::vec4 baseColor{1.0f, 1.0f, 1.0f, 0.25f};
    glm::vec4 ringColor{1.0f, 1.0f, 1.0f, 0.7f};
    glm::vec4 knobColor{1.0f, 1.0f, 1.0f, 0.85f};
    float ringWidth = 6.0f;       // canvas units
    float knobFraction = 0.45f;   // knob diameter over base diameter

    // Zero inside the dead zone; y +1 is forward (finger above the centre).
    glm::vec2 Direction() const { return joystick_.Direction(); }
    bool IsActive() const { return joystick_.IsActive(); }
    const VirtualJoystick& joystick() const { return joystick_; }
    // Hides it and zeroes the direction (a popup opened).
    void Reset();
    // Changes the area presses start it in (and the rest of the config).
    void SetConfig(const VirtualJoystickConfig& c) {
        config = c;
        joystick_.SetConfig(c);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void Tick();
    void Show();

    VirtualJoystick joystick_;
    Handle<RectTransform> base_;
    Handle<RectTransform> knob_;
    int hook_ = 0;
};

}  // namespace tb
