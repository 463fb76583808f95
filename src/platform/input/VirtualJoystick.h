// The on-screen dynamic joystick (logic only; the UI draws it from the
// values here). It appears where the primary pointer goes down in the lower
// part of the screen, follows the finger when dragged past its rim, and
// gives a 2-D direction with each component in -1..1 (y up = forward).
#pragma once
#include <glm/vec2.hpp>

namespace tb {

struct PointerState;

struct VirtualJoystickConfig {
    // Presses below this fraction of the screen height start the joystick
    // (0.35: the lower 65 % of the screen).
    float activeAreaTop = 0.35f;
    // ... and between these fractions of the screen width (the whole width
    // by default; a layout may keep the side of its action buttons free).
    float activeAreaLeft = 0.0f;
    float activeAreaRight = 1.0f;
    // Rim radius as a fraction of the screen's shorter side.
    float radiusFraction = 0.12f;
    // Deflections below this fraction of the radius read as zero.
    float deadZone = 0.1f;
    // The base slides after a finger that goes past the rim.
    bool followPointer = true;
};

class VirtualJoystick {
public:
    explicit VirtualJoystick(VirtualJoystickConfig config = {});

    // Call once a frame with the primary pointer and the screen size in
    // window units. `pressTakenByUi` is true when the interface consumed the
    // press (a button under the finger): the joystick does not start then.
    void Update(const PointerState& pointer, glm::vec2 screenSize, bool pressTakenByUi = false);
    // Hides the joystick and zeroes its output (e.g. when a popup opens).
    void Reset();

    bool IsActive() const { return active_; }
    // Where the base sits and where the knob is drawn, window units.
    glm::vec2 Center() const { return center_; }
    glm::vec2 Knob() const { return knob_; }
    float Radius() const { return radius_; }
    // Zero inside the dead zone, else the deflection over the radius
    // (length at most 1); y is +1 when the finger is above the centre.
    glm::vec2 Direction() const { return direction_; }

    const VirtualJoystickConfig& Config() const { return config_; }
    // A joystick in use keeps going; the new area counts from the next press.
    void SetConfig(const VirtualJoystickConfig& config) { config_ = config; }

private:
    VirtualJoystickConfig config_;
    bool active_ = false;
    glm::vec2 center_{0.0f}, knob_{0.0f}, direction_{0.0f};
    float radius_ = 1.0f;
};

}  // namespace tb
