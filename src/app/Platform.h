// The services of the machine the game runs on, made once per process and
// shared by every game run of it (the automation's restart keeps them):
// the window (none when headless), the renderer (OpenGL, or the null one),
// input, sound and text.
#pragma once

namespace tb {
class AnimationLibrary;
class AudioDevice;
class Input;
class Renderer;
class TextSystem;
class UiBatchAdapter;
class UiSpriteLookup;
class UiTextEngine;
class Window;
struct FrameTimings;
}  // namespace tb
class SaveBackups;

struct Platform {
    tb::Window* window = nullptr;  // null when headless
    tb::Renderer* renderer = nullptr;
    tb::Input* input = nullptr;
    tb::AudioDevice* audio = nullptr;
    tb::TextSystem* text = nullptr;
    tb::UiTextEngine* uiText = nullptr;      // the text layer as the interface measures it
    const tb::UiSpriteLookup* sprites = nullptr;  // icons by name
    tb::UiBatchAdapter* uiAdapter = nullptr;  // draws the interface (null when headless)
    const tb::AnimationLibrary* animations = nullptr;  // the animation controllers of assets/anim
    tb::FrameTimings* frameTimings = nullptr;  // every game's frames are timed into it (--frame-report)
    SaveBackups* backups = nullptr;  // the save's rotating backups: every game's play counts towards the next

    bool HasPicture() const { return window != nullptr; }
};
