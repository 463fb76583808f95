// One whole game on top of an engine: the three scenes registered, the
// start scene loaded (which starts the farm's loading sequence), and
// frames stepped on request. Several games can be made one after another in
// one process (the automation's restart, tests).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/data/Catalogue.h"
#include "platform/scene/Engine.h"

namespace tb {
class Clock;
class KeyValueStore;
}  // namespace tb

struct Platform;
namespace tb {
class AnimationLibrary;
class AudioDevice;
class NavigationSystem;
class PhysicsSystem;
class SceneView;
class TweenManager;
class UiSystem;
struct UiDrawList;
}

struct GameOptions {
    tb::KeyValueStore* store = nullptr;
    tb::Clock* clock = nullptr;
    uint64_t seed = 0;
    const Catalogue* catalogue = nullptr;  // loaded and validated by the caller
    Platform* platform = nullptr;          // null: no picture, sound or input (unit tests)
};

namespace tb {
struct Environment;
}
// The light, sky and fog of the farm.
tb::Environment FarmEnvironment();

class Game {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit Game(const GameOptions& options);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    tb::Engine& engine() { return *engine_; }
    Platform* platform() { return platform_; }
    tb::SceneView* view() { return view_.get(); }
    tb::UiSystem& ui() { return *ui_; }
    // The picture's size in pixels (the window's drawable size).
    void SetScreenSize(int width, int height);
    // Steps n frames. Each starts a frame of the platform's input layer
    // (when there is one) and lets the frame feeder inject that frame's
    // input (the automation's joystick, keys and taps) before the step.
    void Frames(int n);
    void SetFrameFeeder(std::function<void()> feeder) { frameFeeder_ = std::move(feeder); }
    // Steps whole frames until at least `seconds` of game time have passed.
    void Seconds(double seconds);
    // Leaves as the game does on quit: every component hears it, the store is flushed.
    void Quit();
    bool failed() const { return !engine_->failure().empty(); }

private:
    Platform* platform_;
    // Declared before the engine so that they outlive it: scene objects may
    // still reach them while the engine tears the scenes down.
    std::unique_ptr<tb::AudioDevice> ownAudio_;  // silent, when the platform brings none
    std::unique_ptr<tb::AnimationLibrary> ownAnimations_;  // when the platform brings none
    std::unique_ptr<tb::SceneView> view_;
    std::unique_ptr<tb::TweenManager> tweens_;
    std::unique_ptr<tb::PhysicsSystem> physics_;
    std::unique_ptr<tb::NavigationSystem> navigation_;
    std::unique_ptr<tb::UiSystem> ui_;
    std::unique_ptr<tb::UiDrawList> uiDrawList_;
    std::unique_ptr<tb::Engine> engine_;
    std::function<void()> frameFeeder_;
};
