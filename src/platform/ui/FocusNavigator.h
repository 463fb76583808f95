// Keyboard and controller focus: which button of the top-most panel the
// arrows, the d-pad or the stick point at, how the focus moves between
// buttons by direction, and the highlight ring drawn around it.
//
// The scope is one object (a popup's root, or the heads-up display); the
// focus may land only on its buttons that a press would reach now:
// enabled, interactable, with a visible part on screen and not covered
// by anything at the centre of that part. Moving picks the nearest button
// whose centre lies in the asked direction (within 60 degrees), weighing
// the sideways offset twice as much as the distance along it, so a row or
// a column is followed before a diagonal jump.
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/ui/UiTypes.h"

namespace tb {

class Button;
class Canvas;
struct UiNodeInfo;
class GameObject;
class UiSystem;
struct UiDrawList;

enum class FocusDirection { None, Up, Down, Left, Right };

// Turns a held direction into steps: one at once, then (held on) one after
// `delay` and one every `interval` after that. A new direction steps at once.
class FocusRepeat {
public:
    float delay = 0.35f;
    float interval = 0.15f;
    // The direction held this frame and the frame's length; answers the
    // direction to step this frame, or None.
    FocusDirection Step(FocusDirection held, float dt);
    void Reset() { held_ = FocusDirection::None; }

private:
    FocusDirection held_ = FocusDirection::None;
    float wait_ = 0.0f;
};

struct FocusTarget {
    Button* button = nullptr;
    UiRectF rect;  // the visible part, screen pixels
};

class FocusNavigator {
public:
    static constexpr float kRingWidth = 6.0f;      // canvas units
    static constexpr float kMinRingPixels = 5.0f;  // the band on small screens, unsquashed
    static constexpr glm::vec4 kRingColor{0xf5 / 255.0f, 0xc2 / 255.0f, 0x42 / 255.0f, 1.0f};  // gold
    static constexpr glm::vec4 kRingEdge{0x3a / 255.0f, 0x2e / 255.0f, 0x28 / 255.0f, 1.0f};   // dark rim

    explicit FocusNavigator(UiSystem& ui) : ui_(ui) {}

    // The object whose buttons take the focus; null: none. A new scope
    // drops the focus (FocusFirst picks one).
    void SetScope(GameObject* scope);
    GameObject* scope() const { return scope_.Get(); }

    // The buttons the focus may land on now, in tree (layout) order.
    std::vector<FocusTarget> Targets() const;
    Button* focused() const;
    // Focuses `button` when it is one of the targets.
    bool Focus(Button* button);
    // Focuses the scope's first target marked `focusDefault`, else its first.
    Button* FocusFirst();
    // Moves to the nearest target in the direction; false when there is none
    // (the focus stays). With nothing focused it focuses the first.
    bool Move(FocusDirection direction);
    // Clicks the focused button (Button::Click: a disabled one hears nothing).
    bool Press();
    // Keeps the focus on a target: when the focused button went away
    // (hidden, disabled, covered, destroyed) the one nearest to where it
    // was takes it; with no target left the focus is dropped.
    void Validate();
    void Clear();

    // The ring shows only for key and controller users.
    bool ringVisible = false;
    // While the ring shows in a scope, the arrows and the stick move the
    // focus and nothing else should read them as walking.
    bool capturesDirections() const { return ringVisible && scope_.Get() != nullptr; }
    // The focused button's drawn outline (its squash included) in screen
    // pixels, its drawn corner radius, its canvas's scale and the squash.
    bool RingRect(UiRectF& out, float& cornerRadius, float& canvasScale, float& squash) const;
    void AppendRing(UiDrawList& out) const;

    // The index of the nearest rectangle from `from` in `direction` (by
    // centres), -1 when none lies that way.
    static int PickNeighbour(const std::vector<UiRectF>& rects, int from, FocusDirection direction);

private:
    // `n` as a target of the scope (false when the focus may not land there).
    bool AsTarget(const Canvas& canvas, const UiNodeInfo& n, FocusTarget& out) const;
    // The focused button is still a target (one walk of its own canvas).
    bool FocusedIsTarget(FocusTarget& out) const;

    UiSystem& ui_;
    Handle<GameObject> scope_;
    Handle<Button> focused_;
    glm::vec2 lastCentre_{0.0f};
    bool hadFocus_ = false;  // a focus was given and not dropped on purpose
};

}  // namespace tb
