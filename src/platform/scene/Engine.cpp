/*
 * Step drives a whole frame: it advances time, then runs hooks, Start calls, component passes,
 * timers and routines, and commits the store once scene destruction is done. Callbacks may change
 * the lists being walked, so removed hooks and runners are only nulled and the lists are compacted
 * after the loop. Component passes walk a snapshot and use the activation epoch to decide how
 * thoroughly to recheck each entry. Charge splits wall time into back-to-back intervals, each
 * credited to the section that just ended.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/clock/Clock.h"
#include "platform/scene/ActivationEpoch.h"
#include "platform/store/KeyValueStore.h"
#include "platform/time/Routine.h"

namespace tb {
namespace {

Engine* g_current = nullptr;
constexpr int kMaxFixedStepsPerFrame = 8;

template <typename Fn>
void Guarded(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& ex) {
        Log::Error("{} of {} on '{}' failed: {}", hook, c.TypeName(), c.gameObject().name(), ex.what());
    }
}

// An inactive object cuts off its whole subtree, so when the walk starts at a root, every object
// reached has active ancestors and only enabled() is left to test.
void CollectActive(GameObject& g, std::vector<Component*>& out) {
    if (!g.activeSelf()) return;
    for (const auto& c : g.components())
        if (c->enabled()) out.push_back(c.get());
    for (const auto& child : g.children()) CollectActive(*child, out);
}

}  // namespace

Engine::Engine(const EngineConfig& config)
    : clock_(config.clock), store_(config.store), scenes_(*this) {
    // Thrown before the globals are set, so a failed construction leaves the current engine, store
    // and clock as they were.
    if (!clock_ || !store_) throw std::invalid_argument("an engine needs a store and a clock");
    uint64_t seed = config.seed;
    // The forced low bit keeps the time-based seed from being zero.
    if (seed == 0) seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    random_.Seed(seed);
    g_current = this;
    KeyValueStore::SetCurrent(store_);
    Clock::SetCurrent(clock_);
}

Engine::~Engine() {
    // Scenes go first, while the scheduler, per-game state and store still exist for their
    // teardown; the commit follows so that writes made on the way are included.
    scenes_.UnloadAll();
    scheduler_.Clear();
    perGame_.clear();
    store_->CommitFrame();
    // Each global is cleared only if it still points at this engine's object, so one set later by
    // another engine survives.
    if (KeyValueStore::Current() == store_) KeyValueStore::SetCurrent(nullptr);
    if (Clock::Current() == clock_) Clock::SetCurrent(nullptr);
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

void Engine::Fail(std::string message) {
    // The first failure is kept; later ones are neither stored nor logged.
    if (failure_.empty()) {
        Log::Error("{}", message);
        failure_ = std::move(message);
    }
}

const char* FrameSectionName(FrameSection section) {
    switch (section) {
        case FrameSection::Input: return "input";
        case FrameSection::Interface: return "interface";
        case FrameSection::Navigation: return "navigation";
        case FrameSection::FixedUpdate: return "fixed update";
        case FrameSection::Physics: return "physics";
        case FrameSection::Update: return "update";
        case FrameSection::Timers: return "timers";
        case FrameSection::LateUpdate: return "late update";
        case FrameSection::Tweens: return "tweens";
        case FrameSection::Render: return "render submit";
        case FrameSection::EndOfFrame: return "end of frame";
        case FrameSection::Count: break;
    }
    return "?";
}

int Engine::AddHook(FramePhase phase, std::function<void()> fn, FrameSection section) {
    if (section == FrameSection::Count) {
        switch (phase) {
            case FramePhase::Input: section = FrameSection::Input; break;
            case FramePhase::FixedStep: section = FrameSection::Physics; break;
            case FramePhase::Tweens: section = FrameSection::Tweens; break;
            case FramePhase::Render: section = FrameSection::Render; break;
            case FramePhase::EndOfFrame:
            case FramePhase::Committed: section = FrameSection::EndOfFrame; break;
        }
    }
    // Appended at the end, so a hook added while its own phase is running is still reached in that
    // pass.
    hooks_.push_back({nextHookId_, phase, std::move(fn), section});
    return nextHookId_++;
}

void Engine::Charge(FrameSection section) {
    if (!timings_) return;
    const auto now = std::chrono::steady_clock::now();
    timings_->seconds[size_t(section)] += std::chrono::duration<double>(now - lastCharge_).count();
    lastCharge_ = now;
}

void Engine::RemoveHook(int id) {
    // Only the function is emptied, which keeps indices steady for a RunHooks in progress; the
    // entry is erased when a RunHooks pass ends.
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::RunHooks(FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        // The call works on a copy because the hook may add hooks, reallocating the vector, or
        // remove itself.
        auto fn = hooks_[i].fn;
        const FrameSection section = hooks_[i].section;
        fn();
        Charge(section);
    }
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }), hooks_.end());
}

void Engine::RegisterRunner(RoutineRunner* runner) { runners_.push_back(runner); }

void Engine::UnregisterRunner(RoutineRunner* runner) {
    // The slot is nulled, not erased, because a routine may destroy a runner while Step walks this
    // list.
    for (auto& r : runners_)
        if (r == runner) r = nullptr;
}

void Engine::QueueStart(Component& component) { startQueue_.push_back(Handle<Component>(&component)); }

void Engine::RunStarts() {
    // Start may enable further components; run until the queue stays empty.
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        // Taken out of the member first, since a Start can queue more components while this list
        // is walked.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& h : queue) {
            Component* c = h.Get();
            // A component disabled before its Start is queued again when enabled.
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so duplicate entries are skipped and a Start that throws is not
            // repeated.
            c->started_ = true;
            Guarded(*c, "Start", [c] { c->Start(); });
        }
    }
}

template <typename Fn>
void Engine::ForEachActiveComponent(Fn&& fn, bool requireStarted) {
    // Components that become active during the pass are not in this snapshot and wait for a later
    // one.
    std::vector<Component*> list;
    list.reserve(256);
    for (const auto& s : scenes_.loadedScenes())
        for (const auto& r : s->roots()) CollectActive(*r, list);
    // Objects are destroyed only at the end of the frame, so the pointers
    // stay valid; each is checked again once earlier calls may have
    // switched something off (until then the list is exactly what is
    // active and enabled).
    const uint64_t epoch = scene_detail::g_activationEpoch;
    // With an unchanged epoch only destroyed_ is tested. If the third component's Update disables
    // the fifth, the epoch grows and from the fourth on isActiveAndEnabled decides, so the fifth
    // is skipped.
    for (Component* c : list)
        if ((c->started_ || !requireStarted) &&
            (scene_detail::g_activationEpoch == epoch ? !c->destroyed_ : c->isActiveAndEnabled()))
            fn(*c);
}

void Engine::Step(double deltaTime) {
    if (deltaTime < 0.0) deltaTime = 0.0;
    time_.deltaTime_ = float(deltaTime);
    // Compensated sum, so that 60 frames of 1/60 s make exactly one second.
    const double y = deltaTime - timeCompensation_;
    // timeCompensation_ holds the rounding error of the previous addition, which y has already
    // taken off this frame's delta.
    const double t = time_.time_ + y;
    timeCompensation_ = (t - time_.time_) - y;
    time_.time_ = t;
    time_.inFrame_ = true;
    scheduler_.SetNow(time_.time_);
    // Restarted each frame so that time spent between two Steps is not charged to a section.
    if (timings_) lastCharge_ = std::chrono::steady_clock::now();

    RunHooks(FramePhase::Input);
    RunStarts();
    Charge(FrameSection::Update);

    fixedAccumulator_ += deltaTime;
    const double fixedStep = time_.fixedDeltaTime_;
    int steps = 0;
    // Frames of 1/60 s with 0.02 s steps give 0, 1, 1, 1, 1, 1 steps. The sixth lands on 0.02
    // exactly, and the 1e-9 keeps rounding from delaying it. A 0.5 s frame runs 8 steps, leaving
    // 0.34 s, which is then cut to 0.02.
    while (fixedAccumulator_ + 1e-9 >= fixedStep && steps < kMaxFixedStepsPerFrame) {
        time_.inFixed_ = true;
        ForEachActiveComponent([](Component& c) { Guarded(c, "FixedUpdate", [&c] { c.FixedUpdate(); }); });
        Charge(FrameSection::FixedUpdate);
        RunHooks(FramePhase::FixedStep);
        time_.inFixed_ = false;
        fixedAccumulator_ -= fixedStep;
        time_.fixedTime_ += fixedStep;
        ++steps;
    }
    // After a very long frame, drop the backlog instead of spiralling.
    if (fixedAccumulator_ > fixedStep) fixedAccumulator_ = fixedStep;

    RunStarts();
    ForEachActiveComponent([](Component& c) { Guarded(c, "Update", [&c] { c.Update(); }); });
    Charge(FrameSection::Update);

    scheduler_.RunDue();
    // Walked by index because a routine may register another runner and reallocate the vector.
    for (size_t i = 0; i < runners_.size(); ++i)
        if (RoutineRunner* r = runners_[i]) r->Tick(time_.time_, time_.frameCount_);
    runners_.erase(std::remove(runners_.begin(), runners_.end(), nullptr), runners_.end());
    Charge(FrameSection::Timers);

    ForEachActiveComponent([](Component& c) { Guarded(c, "LateUpdate", [&c] { c.LateUpdate(); }); });
    Charge(FrameSection::LateUpdate);
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Render);

    // Runs before the commit, so store writes made during destruction and scene changes belong to
    // this frame.
    scenes_.EndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    store_->CommitFrame();
    RunHooks(FramePhase::Committed);
    Charge(FrameSection::EndOfFrame);
    if (timings_) {
        ++timings_->frames;
        timings_->gameSeconds += deltaTime;
    }

    // Advanced last, so everything in the frame, committed hooks included, sees the same number.
    ++time_.frameCount_;
    time_.inFrame_ = false;
}

void Engine::SendApplicationPause(bool paused) {
    // The false argument includes components still waiting for their Start.
    ForEachActiveComponent(
        [paused](Component& c) { Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); },
        false);
    if (paused) store_->Flush();
}

void Engine::SendApplicationQuit() {
    if (quitSent_) return;
    // Set before the calls, so a quit sent again from a hook returns at once.
    quitSent_ = true;
    ForEachActiveComponent([](Component& c) { Guarded(c, "OnApplicationQuit", [&c] { c.OnApplicationQuit(); }); },
                           false);
    store_->Flush();
}

}  // namespace tb
