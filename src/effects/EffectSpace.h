// Where the effects meet the interface: the main canvas the flying icons
// are drawn on, the parent they fly under (the heads-up display, or the
// canvas when there is none yet), the fly targets of the display with fixed
// top-bar stand-ins, and the canvas position of a world point as the main
// camera sees it.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tb {
class Canvas;
class Engine;
class GameObject;
class RectTransform;
}  // namespace tb

// The heads-up display's icons the effects fly to.
enum class FlyTarget { Storage, Exp, Gem, Gold };

// Where a flying effect lands: the target's rectangle when the display has
// it, and in every case the canvas point (canvas units, origin bottom-left).
struct FlyDestination {
    tb::RectTransform* rect = nullptr;
    glm::vec2 point{0.0f};
};

namespace effects {

// The main interface canvas (UIController's), null when there is none.
tb::Canvas* MainCanvas();
// The object flying icons are parented to: the heads-up display, else the
// main canvas object; null without either.
tb::GameObject* FlyParent();
// The display's target, or its stand-in on the top bar.
FlyDestination Destination(FlyTarget target);
// The stand-in points, as fractions of the canvas size.
glm::vec2 FallbackPoint(FlyTarget target, glm::vec2 canvasSize);
// The main camera's viewport point of `world`, minus (0.5, 0.5), times the
// canvas size: an offset from the canvas centre in canvas units. The centre
// when nothing films the world.
glm::vec2 CanvasOffsetOf(tb::Engine& engine, const tb::Canvas& canvas, const glm::vec3& world);
// The same as a canvas point (origin bottom-left).
glm::vec2 CanvasPointOf(tb::Engine& engine, const tb::Canvas& canvas, const glm::vec3& world);

}  // namespace effects
