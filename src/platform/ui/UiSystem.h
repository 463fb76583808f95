// The interface service of one running game: the canvases, the text and
// sprite seams, the screen size, and pointer routing. Registered with the
// engine (GetService<UiSystem>()); canvases register themselves while
// enabled.
//
// One frame of UI, as the program drives it:
//   - before Step: the program feeds the input layer (BeginFrame, events or
//     injection) and calls SetScreenSize(drawable size) (headless: 540 x 960);
//   - input phase (a hook added by the constructor): every canvas lays out
//     if its layout inputs changed, then the primary pointer is routed to
//     the top-most raycast target (only while a press is going on: with no
//     press there is nothing to route); PointerOverUI() /
//     ConsumedPointerThisFrame() are valid from here on, so world input
//     (joystick, world taps) that runs later in the frame can ignore what
//     the UI took;
//   - update / late update / tweens change rects, colours, texts;
//   - render phase (the program, only with a renderer): BuildDrawList()
//     lays out once more if needed and walks every canvas in order;
//     UiBatchAdapter feeds the list to the renderer's UI batcher.
// Headless runs skip drawing; layout and hit-testing work identically.
#pragma once
#include <glm/vec2.hpp>

#include <map>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Component;
class Engine;
class Input;
class UiSpriteLookup;
class UiTextEngine;
struct PointerState;
struct UiDrawList;

class UiSystem {
public:
    // Pointer id of presses made by the automation helpers.
    static constexpr int kAutomationPointer = 100;

    // `input` may be null (tests drive ProcessPointer themselves). Destroy
    // the service before the engine.
    explicit UiSystem(Engine& engine, Input* input = nullptr);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    Engine& engine() const { return engine_; }
    Input* input() const { return input_; }
    void SetTextEngine(UiTextEngine* text) { text_ = text; }
    UiTextEngine* textEngine() const { return text_; }
    void SetSprites(const UiSpriteLookup* sprites) { sprites_ = sprites; }
    const UiSpriteLookup* sprites() const { return sprites_; }

    // Drawable size in pixels, passed on to every canvas.
    void SetScreenSize(glm::vec2 pixels);
    glm::vec2 screenSize() const { return screen_; }
    // Pixels travelled before a press over a scroll list becomes a drag.
    float dragThreshold = 12.0f;

    // Enabled canvases in draw order (sortingOrder, then registration).
    std::vector<Canvas*> Canvases() const;
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

    // Lays out every canvas whose layout inputs changed.
    void UpdateLayout();
    // Layout components with plain fields (texts, images, groups, elements,
    // fitters) register from OnEnable and leave from OnDisable; a watched
    // component whose layout hash changed marks its canvas for a layout.
    static void WatchLayoutInput(Component& component, ILayoutInput& input);
    static void UnwatchLayoutInput(Component& component, ILayoutInput& input);
    void PollLayoutInputs();
    size_t watchedLayoutInputs() const { return watched_.size(); }
    // The interface of this frame: `out` is emptied, then every canvas adds
    // its items in draw order (storage is reused from frame to frame).
    void BuildDrawList(UiDrawList& out);
    // Key and controller focus; its ring is drawn over every canvas.
    FocusNavigator& focus() { return focus_; }
    const FocusNavigator& focus() const { return focus_; }
    // Top-most raycast target over all canvases.
    UiRaycastHit Raycast(glm::vec2 screenPixels) const;

    // Routes one pointer's state of this frame: down / up / click / enter /
    // exit to the nearest IPointerHandler, drags to the nearest
    // IDragHandler. The input hook calls it for the primary pointer (id 0);
    // automation uses its own id so it never disturbs a held finger.
    void ProcessPointer(const PointerState& pointer, int pointerId = 0);

    // The primary pointer is over a raycast target now. While no press is
    // going on it is hit-tested when asked (at most once a frame).
    bool PointerOverUI() const;
    // The primary pointer's press this frame landed on the UI, or the
    // pointer is held in a press that began on the UI.
    bool ConsumedPointerThisFrame() const { return consumed_; }

    // The object that hears a press on `object`: the nearest one at or
    // above it (up to its canvas) with an enabled IPointerHandler; null when
    // there is none or none of its handlers is interactable (the press is
    // still taken: a disabled button blocks). Every handler on that object
    // hears the press (a button and a long-press detector side by side).
    static GameObject* FindPointerTarget(GameObject* object);
    static Component* FindDragHandler(GameObject* object);

private:
    struct Track {
        Handle<GameObject> press;
        Handle<Component> drag;
        bool onUi = false;
        bool inside = false;
        bool dragging = false;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastPosition{0.0f};
    };
    friend class ILayoutInput;
    struct Watched {
        Component* component;
        ILayoutInput* input;
    };
    void InputPhase();
    void Watch(Component& component, ILayoutInput& input);
    void Unwatch(ILayoutInput& input, bool markCanvas);

    Engine& engine_;
    Input* input_;
    UiTextEngine* text_ = nullptr;
    const UiSpriteLookup* sprites_ = nullptr;
    glm::vec2 screen_{Canvas::kHeadlessScreen};
    std::vector<Handle<Canvas>> canvases_;
    std::map<int, Track> tracks_;
    std::vector<Watched> watched_;
    // Hover of the primary pointer with no press going on: hit-tested on demand.
    mutable bool pointerOverUi_ = false;
    mutable bool hoverPending_ = false;
    glm::vec2 hoverPosition_{0.0f};
    bool consumed_ = false;
    int hook_ = 0;
    FocusNavigator focus_{*this};
};

}  // namespace tb
