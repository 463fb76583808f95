#include "platform/scene/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/clock/Clock.h"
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

void CollectActive(GameObject& g, std::vector<Component*>& out) {
    if (!g.activeSelf()) return;
    for (const auto& c : g.components())
        if (c->enabled()) out.push_back(c.get());
    for (const auto& child : g.children()) CollectActive(*child, out);
}

}  // namespace

Engine::Engine(const EngineConfig& config)
    : clock_(config.clock), store_(config.store), scenes_(*this) {
    if (!clock_ || !store_) throw std::invalid_argument("an engine needs a store and a clock");
    uint64_t seed = config.seed;
    if (seed == 0) seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    random_.Seed(seed);
    g_current = this;
    KeyValueStore::SetCurrent(store_);
    Clock::SetCurrent(clock_);
}

Engine::~Engine() {
    scenes_.UnloadAll();
    scheduler_.Clear();
    perGame_.clear();
    store_->CommitFrame();
    if (KeyValueStore::Current() == store_) KeyValueStore::SetCurrent(nullptr);
    if (Clock::Current() == clock_) Clock::SetCurrent(nullptr);
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

void Engine::Fail(std::string message) {
    if (failure_.empty()) {
        Log::Error("{}", message);
        failure_ = std::move(message);
    }
}

int Engine::AddHook(FramePhase phase, std::function<void()> fn) {
    hooks_.push_back({nextHookId_, phase, std::move(fn)});
    return nextHookId_++;
}

void Engine::RemoveHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::RunHooks(FramePhase phase) {
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn;
        fn();
    }
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }), hooks_.end());
}

void Engine::RegisterRunner(RoutineRunner* runner) { runners_.push_back(runner); }

void Engine::UnregisterRunner(RoutineRunner* runner) {
    for (auto& r : runners_)
        if (r == runner) r = nullptr;
}

void Engine::QueueStart(Component& component) { startQueue_.push_back(Handle<Component>(&component)); }

void Engine::RunStarts() {
    // Start may enable further components; run until the queue stays empty.
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& h : queue) {
            Component* c = h.Get();
            // A component disabled before its Start is queued again when enabled.
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            Guarded(*c, "Start", [c] { c->Start(); });
        }
    }
}

template <typename Fn>
void Engine::ForEachActiveComponent(Fn&& fn, bool requireStarted) {
    std::vector<Component*> list;
    list.reserve(256);
    for (const auto& s : scenes_.loadedScenes())
        for (const auto& r : s->roots()) CollectActive(*r, list);
    // Objects are destroyed only at the end of the frame, so the pointers
    // stay valid; each is checked again because earlier calls may have
    // switched it off.
    for (Component* c : list)
        if ((c->started_ || !requireStarted) && c->isActiveAndEnabled()) fn(*c);
}

void Engine::Step(double deltaTime) {
    if (deltaTime < 0.0) deltaTime = 0.0;
    time_.deltaTime_ = float(deltaTime);
    // Compensated sum, so that 60 frames of 1/60 s make exactly one second.
    const double y = deltaTime - timeCompensation_;
    const double t = time_.time_ + y;
    timeCompensation_ = (t - time_.time_) - y;
    time_.time_ = t;
    time_.inFrame_ = true;
    scheduler_.SetNow(time_.time_);

    RunHooks(FramePhase::Input);
    RunStarts();

    fixedAccumulator_ += deltaTime;
    const double fixedStep = time_.fixedDeltaTime_;
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= fixedStep && steps < kMaxFixedStepsPerFrame) {
        time_.inFixed_ = true;
        ForEachActiveComponent([](Component& c) { Guarded(c, "FixedUpdate", [&c] { c.FixedUpdate(); }); });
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

    scheduler_.RunDue();
    for (size_t i = 0; i < runners_.size(); ++i)
        if (RoutineRunner* r = runners_[i]) r->Tick(time_.time_, time_.frameCount_);
    runners_.erase(std::remove(runners_.begin(), runners_.end(), nullptr), runners_.end());

    ForEachActiveComponent([](Component& c) { Guarded(c, "LateUpdate", [&c] { c.LateUpdate(); }); });
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Render);

    scenes_.EndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
    store_->CommitFrame();

    ++time_.frameCount_;
    time_.inFrame_ = false;
}

void Engine::SendApplicationPause(bool paused) {
    ForEachActiveComponent(
        [paused](Component& c) { Guarded(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); }); },
        false);
    if (paused) store_->Flush();
}

void Engine::SendApplicationQuit() {
    if (quitSent_) return;
    quitSent_ = true;
    ForEachActiveComponent([](Component& c) { Guarded(c, "OnApplicationQuit", [&c] { c.OnApplicationQuit(); }); },
                           false);
    store_->Flush();
}

}  // namespace tb
