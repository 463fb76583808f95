// Dynamic joystick: base placed at the press, output from the drag.
#include "platform/input/VirtualJoystick.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/input/Input.h"

namespace tb {

// Turns a pointer drag into a direction of length 0 to 1. In Update, a press in the active area
// sets the centre, later calls measure the drag from it, and a pointer no longer held leads to
// Reset.
VirtualJoystick::VirtualJoystick(VirtualJoystickConfig config) : config_(config) {}

void VirtualJoystick::Reset() {
    active_ = false;
    direction_ = glm::vec2(0.0f);
    knob_ = center_;
}

void VirtualJoystick::Update(const PointerState& pointer, glm::vec2 screenSize, bool pressTakenByUi) {
    // At least 1, so the divisions by radius_ below work even for an empty screen.
    radius_ = std::max(1.0f, std::min(screenSize.x, screenSize.y) * config_.radiusFraction);
    const glm::vec2 at = pointer.pressPosition;
    if (pointer.pressed && !pressTakenByUi && at.y >= screenSize.y * config_.activeAreaTop &&
        at.x >= screenSize.x * config_.activeAreaLeft && at.x <= screenSize.x * config_.activeAreaRight) {
        active_ = true;
        center_ = pointer.pressPosition;
    }
    if (!active_) return;
    if (!pointer.held) {
        Reset();
        return;
    }
    glm::vec2 offset = pointer.position - center_;
    float len = glm::length(offset);
    if (len > radius_) {
        // The centre trails at one radius, so turning back acts at once: with radius 100, a drag
        // of 130 moves it by 30.
        if (config_.followPointer) center_ = pointer.position - offset / len * radius_;
        offset = offset / len * radius_;
        len = radius_;
    }
    knob_ = center_ + offset;
    glm::vec2 v = offset / radius_;
    v.y = -v.y;  // screen y grows downwards; forward is up
    direction_ = (len / radius_ < config_.deadZone) ? glm::vec2(0.0f) : v;
}

}  // namespace tb
