// One running game: scenes, time, timers, routines, randomness, the wall
// clock and the save store, stepped one frame at a time.
//
// Frame order (Step):
//   1. input hooks
//   2. pending Start calls
//   3. fixed steps of 0.02 s while the accumulated time allows (at most 8):
//      FixedUpdate, then the fixed-step hooks (physics and its trigger
//      callbacks)
//   4. pending Start calls (components enabled during the fixed steps)
//   5. Update
//   6. timers (Scheduler), then routines
//   7. LateUpdate
//   8. tween hooks
//   9. render hooks
//  10. end of frame: deferred destruction, scene unloads and loads, then the
//      store commits the frame's writes.
//  11. committed hooks: no write of the store is open (copies of the save).
// Components are called in scene load order, then tree order, then
// component order. The headless runner steps frames of exactly 1/60 s.
//
// Nothing here is global beyond the game's lifetime: Current() is set by the
// constructor and cleared by the destructor, so tests can run games one after
// another in one process.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/base/Random.h"
#include "platform/scene/FrameTimings.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"

namespace tb {

class Clock;
class KeyValueStore;
class RoutineRunner;

enum class FramePhase { Input, FixedStep, Tweens, Render, EndOfFrame, Committed };

struct EngineConfig {
    KeyValueStore* store = nullptr;  // required
    Clock* clock = nullptr;          // required
    uint64_t seed = 0;               // 0: seeded from the wall clock
};

class Engine {
public:
    explicit Engine(const EngineConfig& config);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The running game, or null.
    static Engine* Current();

    SceneManager& scenes() { return scenes_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    Clock& clock() { return *clock_; }
    KeyValueStore& store() { return *store_; }

    // Advances the game by one frame of `deltaTime` seconds.
    void Step(double deltaTime);

    // The application went to the background (true) or came back (false):
    // every active component hears it; the store is flushed on the way out.
    void SendApplicationPause(bool paused);
    // The application quits: every active component hears it once, then the
    // store is flushed.
    void SendApplicationQuit();

    // A component asks the program to end (the quit button).
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // A fatal problem (bad data, a scene that cannot be built): the program
    // reports the message and exits non-zero.
    void Fail(std::string message);
    const std::string& failure() const { return failure_; }

    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Work of other engine services in the frame (input, physics, tweens,
    // rendering). Returns an id for RemoveHook. `section` says where its
    // time goes in FrameTimings (Count: the phase's own section).
    int AddHook(FramePhase phase, std::function<void()> fn, FrameSection section = FrameSection::Count);
    void RemoveHook(int id);

    // Engine services by type (renderer, audio, physics...), not owned.
    template <typename T>
    void SetService(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <typename T>
    T* GetService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // State of the game code that belongs to this game and to no other (the
    // object pool's buckets, what the canvas measured): made empty on first
    // use, destroyed with the engine after its scenes, so a new game never
    // sees an old game's values and tests need no resets.
    template <typename T>
    T& PerGame() {
        std::shared_ptr<void>& slot = perGame_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Measures wall time per part of every following frame into `timings`
    // (null: stop measuring). Not owned.
    void SetFrameTimings(FrameTimings* timings) { timings_ = timings; }

    // Routine runners of components, resumed in the routine phase.
    void RegisterRunner(RoutineRunner* runner);
    void UnregisterRunner(RoutineRunner* runner);

    // Components whose Start is due (engine and scene internals).
    void QueueStart(Component& component);

private:
    void RunStarts();
    void RunHooks(FramePhase phase);
    template <typename Fn>
    void ForEachActiveComponent(Fn&& fn, bool requireStarted = true);

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        FrameSection section;
    };
    // With timings attached: the time since the last charge went to `section`.
    void Charge(FrameSection section);

    Time time_;
    Scheduler scheduler_;
    Random random_;
    Clock* clock_;
    KeyValueStore* store_;
    SceneManager scenes_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::unordered_map<std::type_index, void*> services_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> perGame_;
    std::vector<RoutineRunner*> runners_;
    std::vector<Handle<Component>> startQueue_;
    double fixedAccumulator_ = 0.0;
    double timeCompensation_ = 0.0;
    bool quitRequested_ = false;
    bool quitSent_ = false;
    std::string failure_;
    int targetFrameRate_ = 60;
    FrameTimings* timings_ = nullptr;
    std::chrono::steady_clock::time_point lastCharge_;
};

}  // namespace tb
