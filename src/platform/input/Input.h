// Per-frame input state: keyboard axes and keys, the primary pointer, touch
// fingers and a game controller. Fed either with SDL events by the window or
// by injection from the headless automation (no SDL needed then).
//
// Frame protocol: BeginFrame() clears this frame's edges (key down/up,
// pointer press/release); then events are fed (or injected); then the game
// reads the state for the rest of the frame.
#pragma once
#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tb {

enum class Key {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Return, Escape, Tab, Backspace, Delete,
    Up, Down, Left, Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Shift, Control, Alt,
    Count
};

// "Space", "Q", "F11", "Return", "Up", "1"... Unknown for other text.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

enum class Axis { Horizontal, Vertical };
// "Horizontal" / "Vertical"; nullopt otherwise.
std::optional<Axis> AxisFromName(std::string_view name);

// The mouse's left button or the first finger down.
struct PointerState {
    bool pressed = false;   // went down this frame
    bool held = false;      // is down now
    bool released = false;  // went up this frame
    glm::vec2 position{0.0f};       // window units, origin top-left, y down
    glm::vec2 pixelPosition{0.0f};  // the same point in drawable pixels
    glm::vec2 pressPosition{0.0f};  // window units where it last went down
};

struct TouchFinger {
    long long id = 0;
    glm::vec2 position{0.0f};  // window units
    bool pressed = false;      // this frame
    bool released = false;     // this frame (kept one frame, then dropped)
};

class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Starts a frame: forgets last frame's edges and finished touches.
    void BeginFrame();
    // One SDL_Event (passed as const void* so this header stays SDL-free).
    void FeedSdlEvent(const void* sdlEvent);

    // Window and drawable sizes, for touch positions (SDL gives them
    // normalised) and for pixel positions. Fed from SDL window events too.
    void SetScreenSize(glm::vec2 windowSize, glm::vec2 drawableSize);
    glm::vec2 WindowSize() const;

    // -1, 0 or 1 from the keys (arrows and WASD; opposite keys cancel), else
    // the controller's left stick past its dead zone; an injected value wins.
    // "Vertical" is +1 for up/W/stick forward.
    float GetAxis(Axis axis) const;
    float GetAxis(std::string_view name) const;

    // The controller's left stick alone past its dead zone, x right and y
    // up (the keys are not mixed in); zero with no controller.
    glm::vec2 Stick() const;

    bool GetKey(Key key) const;      // held now
    bool GetKeyDown(Key key) const;  // went down this frame
    bool GetKeyUp(Key key) const;    // went up this frame

    const PointerState& Pointer() const;
    const std::vector<TouchFinger>& Touches() const;
    bool ControllerConnected() const;
    // Left-stick dead zone as a fraction of full travel (0.2 by default).
    void SetStickDeadZone(float deadZone);

    // --- Injection (headless automation and tests) ---
    // Holds the axis at a value in [-1, 1] until ClearInjectedAxis.
    void InjectAxis(Axis axis, float value);
    void ClearInjectedAxis(Axis axis);
    void InjectKeyDown(Key key);
    void InjectKeyUp(Key key);
    // Pointer in window units.
    void InjectPointerDown(glm::vec2 position);
    void InjectPointerMove(glm::vec2 position);
    void InjectPointerUp(glm::vec2 position);
    // Down and up within this frame (pressed and released both read true).
    void InjectTap(glm::vec2 position);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
