// Input state from SDL events and from injection. Each key is held by up to
// three sources (keyboard, controller, injection); it reads held while any
// source holds it, and its edges follow the combined state.
#include "platform/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>

namespace tb {
namespace {

// Folds SDL events and injected calls into one state that the game polls. Key changes pass through
// Impl::SetKey, which keeps a held bit per source and records an edge only when the combined state
// changes. Mouse, fingers and injection share one pointer, which has one owner from press to
// release. Events may arrive in any number between two BeginFrame calls, and the edges they leave
// last until the next one. Axis reads are worked out on demand from the injected value, the held
// keys and the raw stick.
constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

// The values index Impl::held, and SourceCount sizes it.
enum Source { Keyboard = 0, Controller = 1, Injected = 2, SourceCount = 3 };

// A name's index is its Key value, so both lists must keep the same order. A name left out at the
// end would compile and leave an empty text.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Space",
    "Return", "Escape", "Tab", "Backspace", "Delete", "Up", "Down", "Left", "Right", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Shift", "Control", "Alt"};

// The range cases rely on letters, 1 to 9 and F1 to F12 being consecutive in both enums. Zero has
// its own case because SDL places it after 9, while Key places Num0 before Num1.
Key FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return Key::Shift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return Key::Control;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return Key::Alt;
        default: return Key::Unknown;
    }
}

// Controller buttons stand in for the keys the game listens to.
Key FromControllerButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Key::Space;
        case SDL_CONTROLLER_BUTTON_B: return Key::Escape;
        case SDL_CONTROLLER_BUTTON_X: return Key::Q;
        case SDL_CONTROLLER_BUTTON_Y: return Key::E;
        case SDL_CONTROLLER_BUTTON_START: return Key::Return;
        case SDL_CONTROLLER_BUTTON_BACK: return Key::Tab;  // focus on the heads-up display
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
        default: return Key::Unknown;
    }
}

}  // namespace

// Table names match exactly, including case; the spellings below are tried only afterwards. A
// single lower-case letter works too: "q" is 16 past 'a' and gives Key::Q.
Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < kKeyCount; ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    // A few spellings automation scripts are likely to use.
    if (name == "Enter") return Key::Return;
    if (name == "Esc") return Key::Escape;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    return Key::Unknown;
}

std::string_view KeyName(Key key) {
    // A value outside the table, such as Key::Count, reads as "Unknown".
    size_t i = static_cast<size_t>(key);
    return i < kKeyCount ? kKeyNames[i] : kKeyNames[0];
}

std::optional<Axis> AxisFromName(std::string_view name) {
    if (name == "Horizontal") return Axis::Horizontal;
    if (name == "Vertical") return Axis::Vertical;
    return std::nullopt;
}

struct Input::Impl {
    std::array<std::bitset<kKeyCount>, SourceCount> held;
    // Edges of the current frame, set by SetKey and cleared by BeginFrame. A key tapped within one
    // frame has both bits set.
    std::bitset<kKeyCount> down, up;

    PointerState pointer;
    // Who drives the pointer. SDL presses claim it only when it is None, and PointerUp gives it
    // back.
    enum class PointerOwner { None, Mouse, Finger } owner = PointerOwner::None;
    // Has a meaning only while the owner is Finger.
    long long ownerFinger = 0;
    std::vector<TouchFinger> touches;

    glm::vec2 windowSize{0.0f}, drawableSize{0.0f};

    SDL_GameController* controller = nullptr;
    // The SDL instance id of the open controller, -1 when there is none. Events from other
    // controllers are told apart by it.
    SDL_JoystickID controllerId = -1;
    // The raw reading, y down as SDL gives it; StickAxis applies the dead zone on each read.
    glm::vec2 stick{0.0f};
    float deadZone = 0.2f;

    // Indexed by Axis. Empty means not injected, while 0 is a real value that holds the axis
    // still.
    std::array<std::optional<float>, 2> injectedAxis;

    bool AnyHeld(size_t k) const { return held[Keyboard][k] || held[Controller][k] || held[Injected][k]; }

    // Compares the combined state before and after the change. If Space is held on the keyboard
    // and controller button A then goes down, there is no second down edge, and the up edge comes
    // only when both have let go.
    void SetKey(Source source, Key key, bool isDown) {
        size_t k = static_cast<size_t>(key);
        // Unmapped scancodes and buttons arrive as Unknown and end here, so callers need not
        // filter them.
        if (key == Key::Unknown || k >= kKeyCount) return;
        bool before = AnyHeld(k);
        held[source][k] = isDown;
        bool after = AnyHeld(k);
        if (!before && after) down[k] = true;
        if (before && !after) up[k] = true;
    }

    // Scales by drawable over window size: with an 800x600 window and a 1600x1200 drawable, (100,
    // 50) becomes (200, 100). Until a window size is known the point is returned unchanged, which
    // also avoids dividing by zero.
    glm::vec2 ToPixels(glm::vec2 p) const {
        if (windowSize.x <= 0 || windowSize.y <= 0) return p;
        return p * (drawableSize / windowSize);
    }

    // Does not touch the owner; the caller sets it first.
    void PointerDown(glm::vec2 p) {
        pointer.position = p;
        pointer.pixelPosition = ToPixels(p);
        pointer.pressPosition = p;
        pointer.pressed = true;
        pointer.held = true;
    }
    void PointerMove(glm::vec2 p) {
        pointer.position = p;
        pointer.pixelPosition = ToPixels(p);
    }
    void PointerUp(glm::vec2 p) {
        PointerMove(p);
        // An up without a press before it leaves no release edge, though it still moves the
        // pointer and frees the owner.
        if (pointer.held) pointer.released = true;
        pointer.held = false;
        owner = PointerOwner::None;
    }

    void RefreshSize(Uint32 windowId) {
        SDL_Window* w = SDL_GetWindowFromID(windowId);
        if (!w) return;
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        SDL_GL_GetDrawableSize(w, &dw, &dh);
        // Without a drawable size the window size stands in, so ToPixels scales by 1.
        if (dw <= 0 || dh <= 0) dw = ww, dh = wh;
        windowSize = {static_cast<float>(ww), static_cast<float>(wh)};
        drawableSize = {static_cast<float>(dw), static_cast<float>(dh)};
    }

    // Skips finished touches, so an id used again within the same frame finds the new entry. The
    // result points into the vector and holds only until touches is next changed.
    TouchFinger* FindTouch(long long id) {
        for (auto& t : touches)
            if (t.id == id && !t.released) return &t;
        return nullptr;
    }

    void OpenController(int deviceIndex) {
        // One controller at a time: while one is open, further devices are ignored.
        if (controller || !SDL_IsGameController(deviceIndex)) return;
        controller = SDL_GameControllerOpen(deviceIndex);
        // Device-added events carry a device index, but later controller events carry the instance
        // id, so that is the one to remember.
        if (controller) controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
    // Also runs from the destructor, with or without an open controller. Zeroing the stick stops a
    // controller unplugged while tilted from steering on.
    void CloseController() {
        if (controller) SDL_GameControllerClose(controller);
        controller = nullptr;
        controllerId = -1;
        stick = glm::vec2(0.0f);
        held[Controller].reset();
    }

    // The dead zone is a circle: the length of both axes together is tested, so a diagonal push is
    // not cut axis by axis. The direction is kept and only the length is rescaled.
    float StickAxis(Axis axis) const {
        float len = std::sqrt(stick.x * stick.x + stick.y * stick.y);
        // The second test matters when the dead zone is 0, as a centred stick would otherwise be
        // divided by its zero length.
        if (len <= deadZone || len <= 0.0f) return 0.0f;
        // Rescale past the dead zone so the stick still reaches full speed.
        float scaled = std::min(1.0f, (len - deadZone) / (1.0f - deadZone));
        glm::vec2 v = stick / len * scaled;
        return axis == Axis::Horizontal ? v.x : -v.y;  // SDL's Y grows downwards
    }
};

Input::Input() : impl_(std::make_unique<Impl>()) {}

Input::~Input() { impl_->CloseController(); }

// Held keys, the pointer's position and owner, and unfinished touches carry over into the new
// frame; only edges are cleared.
void Input::BeginFrame() {
    Impl& d = *impl_;
    d.down.reset();
    d.up.reset();
    d.pointer.pressed = false;
    d.pointer.released = false;
    std::erase_if(d.touches, [](const TouchFinger& t) { return t.released; });
    for (auto& t : d.touches) t.pressed = false;
}

void Input::FeedSdlEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    Impl& d = *impl_;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A repeat is no new press. After the focus-loss clearing below, it would otherwise
            // bring a key back as freshly pressed.
            if (e.key.repeat) break;
            d.SetKey(Keyboard, FromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can also report touches as mouse events under this id. The finger events below
            // handle them, so taking both would count one touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Fetches the size on first use, in case no window event or SetScreenSize call has
            // supplied it yet.
            if (d.windowSize.x <= 0) d.RefreshSize(e.button.windowID);
            glm::vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (d.owner != Impl::PointerOwner::None) break;
                d.owner = Impl::PointerOwner::Mouse;
                d.PointerDown(p);
            } else if (d.owner == Impl::PointerOwner::Mouse) {
                d.PointerUp(p);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // Motion counts without a button held, so the pointer hovers; while a finger owns the
            // pointer the mouse cannot pull it away.
            if (e.motion.which == SDL_TOUCH_MOUSEID || d.owner == Impl::PointerOwner::Finger) break;
            if (d.windowSize.x <= 0) d.RefreshSize(e.motion.windowID);
            d.PointerMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (d.windowSize.x <= 0) d.RefreshSize(e.tfinger.windowID);
            // SDL gives finger positions as fractions of the window: (0.5, 0.25) in an 800x600
            // window becomes (400, 150).
            glm::vec2 p = glm::vec2(e.tfinger.x, e.tfinger.y) * d.windowSize;
            long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                d.touches.push_back({id, p, true, false});
                // Later fingers are listed in touches but do not drive the pointer. When the
                // owning finger lifts, one already down does not take over; the next finger to go
                // down may.
                if (d.owner == Impl::PointerOwner::None) {
                    d.owner = Impl::PointerOwner::Finger;
                    d.ownerFinger = id;
                    d.PointerDown(p);
                }
                break;
            }
            if (TouchFinger* t = d.FindTouch(id)) {
                t->position = p;
                // Only marked here, so the game can still see the release this frame; the next
                // BeginFrame drops the entry.
                if (e.type == SDL_FINGERUP) t->released = true;
            }
            if (d.owner == Impl::PointerOwner::Finger && d.ownerFinger == id) {
                if (e.type == SDL_FINGERUP)
                    d.PointerUp(p);
                else
                    d.PointerMove(p);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                d.RefreshSize(e.window.windowID);
            // Going through SetKey gives each released key its up edge, unless the controller or
            // injection still holds it.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while we were away never send their key-up.
                for (size_t k = 1; k < kKeyCount; ++k) d.SetKey(Keyboard, static_cast<Key>(k), false);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            d.OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == d.controllerId) d.CloseController();
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which != d.controllerId) break;
            d.SetKey(Controller, FromControllerButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.which != d.controllerId) break;
            // SDL's range is -32768 to 32767, so the lowest value would come out just below -1
            // without the clamp.
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) d.stick.x = v;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) d.stick.y = v;
            break;
        }
        default:
            break;
    }
}

// A positive width set here also keeps mouse and touch events from asking SDL for the window size.
void Input::SetScreenSize(glm::vec2 windowSize, glm::vec2 drawableSize) {
    impl_->windowSize = windowSize;
    impl_->drawableSize = drawableSize;
}

glm::vec2 Input::WindowSize() const { return impl_->windowSize; }

float Input::GetAxis(Axis axis) const {
    const Impl& d = *impl_;
    // Tests whether a value is present, not whether it is non-zero, so an injected 0 still
    // overrides keys and stick.
    if (const auto& inj = d.injectedAxis[static_cast<size_t>(axis)]) return *inj;
    auto heldKey = [&](Key k) { return d.AnyHeld(static_cast<size_t>(k)); };
    float value = 0.0f;
    if (axis == Axis::Horizontal) {
        value = (heldKey(Key::Right) || heldKey(Key::D) ? 1.0f : 0.0f) -
                (heldKey(Key::Left) || heldKey(Key::A) ? 1.0f : 0.0f);
    } else {
        value = (heldKey(Key::Up) || heldKey(Key::W) ? 1.0f : 0.0f) -
                (heldKey(Key::Down) || heldKey(Key::S) ? 1.0f : 0.0f);
    }
    // Opposite keys add up to 0, which counts as no key, so the stick decides then.
    if (value != 0.0f) return value;
    return d.StickAxis(axis);
}

// Injected axis values do not show here; only GetAxis takes them into account.
glm::vec2 Input::Stick() const {
    return {impl_->StickAxis(Axis::Horizontal), impl_->StickAxis(Axis::Vertical)};
}

// An unknown name reads 0, just like an axis at rest.
float Input::GetAxis(std::string_view name) const {
    auto axis = AxisFromName(name);
    return axis ? GetAxis(*axis) : 0.0f;
}

bool Input::GetKey(Key key) const {
    size_t k = static_cast<size_t>(key);
    return k < kKeyCount && impl_->AnyHeld(k);
}
bool Input::GetKeyDown(Key key) const {
    size_t k = static_cast<size_t>(key);
    return k < kKeyCount && impl_->down[k];
}
bool Input::GetKeyUp(Key key) const {
    size_t k = static_cast<size_t>(key);
    return k < kKeyCount && impl_->up[k];
}

const PointerState& Input::Pointer() const { return impl_->pointer; }
const std::vector<TouchFinger>& Input::Touches() const { return impl_->touches; }
bool Input::ControllerConnected() const { return impl_->controller != nullptr; }
// The upper limit keeps 1 - deadZone, the divisor in StickAxis, well away from zero.
void Input::SetStickDeadZone(float deadZone) { impl_->deadZone = std::clamp(deadZone, 0.0f, 0.95f); }

void Input::InjectAxis(Axis axis, float value) {
    impl_->injectedAxis[static_cast<size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}
void Input::ClearInjectedAxis(Axis axis) { impl_->injectedAxis[static_cast<size_t>(axis)].reset(); }
void Input::InjectKeyDown(Key key) { impl_->SetKey(Injected, key, true); }
void Input::InjectKeyUp(Key key) { impl_->SetKey(Injected, key, false); }

// Takes the pointer over from any owner. The old press is ended first at its last position, so
// that frame shows both a release and a press, and a finger that owned the pointer no longer moves
// it.
void Input::InjectPointerDown(glm::vec2 position) {
    Impl& d = *impl_;
    if (d.owner != Impl::PointerOwner::None) d.PointerUp(d.pointer.position);
    d.owner = Impl::PointerOwner::Mouse;
    d.PointerDown(position);
}
void Input::InjectPointerMove(glm::vec2 position) { impl_->PointerMove(position); }
void Input::InjectPointerUp(glm::vec2 position) { impl_->PointerUp(position); }
// After a tap held is already false, so code that looks only at held misses it.
void Input::InjectTap(glm::vec2 position) {
    InjectPointerDown(position);
    InjectPointerUp(position);
}

}  // namespace tb
