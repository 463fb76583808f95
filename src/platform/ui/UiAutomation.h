// What the automation commands `ui` and `click` see and do: the visible
// interface elements, and a click on a visible interactable button by its
// path, made through the same pointer routing a finger uses (down, up and
// click arrive as they would from a real press; nothing calls a handler
// directly, so covered or disabled buttons fail as they would for a
// player).
#pragma once
#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace tb {

class GameObject;
class UiSystem;

struct UiElementInfo {
    std::string path;   // canvas object's name, then child names: "HUD/TopBar/BtnSettings"
    std::string type;   // Button, ScrollRect, Text or Image
    std::string text;   // the label's text, or a button's first label
    bool interactable = false;  // a button that a press would reach now
    UiRectF screenRect;         // visible part, screen pixels (origin top-left)
};

// Elements drawn now: active, under panel groups with alpha above 0,
// with a visible part on the screen and inside their clip rectangles.
// Canvases in draw order, each in tree order.
std::vector<UiElementInfo> ListVisibleElements(UiSystem& ui);

struct UiClickResult {
    bool ok = false;
    std::string error;         // why the click could not be made
    glm::vec2 position{0.0f};  // where it pressed, screen pixels
};

// Presses and releases the synthetic automation pointer at the centre of
// the visible part of the element at `path`, after checking that it is a
// visible, interactable button (or other press handler) and that nothing
// covers that point.
UiClickResult ClickElement(UiSystem& ui, std::string_view path);

// Path of an object from its canvas object ("HUD/TopBar/BtnSettings").
std::string UiPath(const GameObject& object);

}  // namespace tb
