// What the pointer router tells interface components. Any component may
// implement IPointerHandler (buttons, long-press detectors, sliders) or
// IDragHandler (scroll lists); the router finds the nearest one at or above
// the top-most raycast target under the pointer.
//
// Sequence for one press: Down on press; while held, Exit when the pointer
// leaves the handler's object and Enter when it comes back; on release Up,
// then Click when the release happened over the handler. A drag that starts
// (the pointer moved past the drag threshold over an IDragHandler) cancels
// the press: the handler hears Exit (if the pointer was over it) and no Up
// or Click.
#pragma once
#include <glm/vec2.hpp>

namespace tb {

struct PointerEventData {
    int pointerId = 0;                // 0: the real primary pointer; others are synthetic (automation)
    glm::vec2 position{0.0f};         // screen pixels, origin top-left
    glm::vec2 pressPosition{0.0f};    // where the press began
    glm::vec2 delta{0.0f};            // movement since the last event (drags)
};

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    // False: the handler still blocks the pointer but hears nothing (a
    // disabled button).
    virtual bool PointerInteractable() const { return true; }
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace tb
