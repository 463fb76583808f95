/*
 * Each Run function tests a lifecycle flag and sets it before calling the hook, so a repeated or
 * re-entrant call returns early. SetEnabled feeds these transitions once the component is
 * attached, awoken and on an active object; before that it only stores the flag for a later
 * RunEnable. Bound subscriptions are held weakly and ended by setting their disposed flag. The
 * routine runner is made on first use and registered with the engine by raw pointer, so the
 * destructor has to unregister it.
 */
#include "platform/scene/Component.h"

#include "platform/base/Log.h"
#include "platform/scene/ActivationEpoch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"
#include "platform/time/Scheduler.h"

namespace tb {

namespace {

// Lifecycle hooks are game code: a failure is logged and the game goes on.
template <typename Fn>
void Guarded(const Component& c, const char* hook, Fn&& fn) {
    // The error text goes through gameObject(), which dereferences the pointer, so the component
    // must be attached.
    try {
        fn();
    } catch (const std::exception& ex) {
        Log::Error("{} of {} on '{}' failed: {}", hook, c.TypeName(), c.gameObject().name(), ex.what());
    }
}

}  // namespace

Component::Component() = default;
// Only enabled_ is carried over; the lifecycle flags keep their defaults, so a copy goes through
// Awake and Start itself.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() {
    if (routines_ && gameObject_) gameObject_->engine().UnregisterRunner(routines_.get());
}

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Counted on enabling too; an extra count only costs the frame loop a fuller check.
    scene_detail::NoteActivationChange();
    if (!gameObject_ || destroyed_ || !awoken_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        RunEnable();
    } else {
        RunDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::StartCoroutine(Routine routine) {
    if (!isActiveAndEnabled()) {
        Log::Warn("routine not started: {} on '{}' is inactive", TypeName(), gameObject_ ? gameObject_->name() : "");
        return;
    }
    if (!routines_) {
        routines_ = std::make_unique<RoutineRunner>();
        engine().RegisterRunner(routines_.get());
    }
    const Time& t = engine().time();
    routines_->Start(std::move(routine), t.time(), t.currentFrame());
}

void Component::StopAllCoroutines() {
    if (routines_) routines_->StopAll();
}

namespace {

// Finished subscriptions leave a bound list now and then (whenever it reaches
// a power of two from 32 on), so a component that binds many short-lived
// ones over its life does not grow the list without end.
void PruneFinished(std::vector<std::weak_ptr<SubscriptionState>>& list) {
    const size_t n = list.size();
    // n & (n - 1) is zero only for powers of two: 32 & 31 is 0 and sweeps, 33 & 32 is 32 and does
    // not.
    if (n < 32 || (n & (n - 1)) != 0) return;
    std::erase_if(list, [](const std::weak_ptr<SubscriptionState>& w) {
        const auto s = w.lock();
        return !s || s->disposed;
    });
}

}  // namespace

void Component::BindActive(const std::shared_ptr<SubscriptionState>& sub) {
    if (!isActiveAndEnabled()) {
        // The RunDisable that would dispose it may already have passed, so it ends here.
        sub->disposed = true;
        return;
    }
    PruneFinished(boundActive_);
    boundActive_.push_back(sub);
}

void Component::BindLifetime(const std::shared_ptr<SubscriptionState>& sub) {
    if (destroyed_) {
        sub->disposed = true;
        return;
    }
    PruneFinished(boundLifetime_);
    boundLifetime_.push_back(sub);
}

void Component::DisposeBound(std::vector<std::weak_ptr<SubscriptionState>>& list) {
    for (auto& w : list)
        if (auto s = w.lock()) s->disposed = true;
    list.clear();
}

void Component::RunAwake() {
    if (awoken_ || destroyed_) return;
    // Set before the hook, so an Awake that throws still counts as done.
    awoken_ = true;
    Guarded(*this, "Awake", [this] { Awake(); });
}

void Component::RunEnable() {
    if (!enabled_ || enabledCalled_ || destroyed_) return;
    enabledCalled_ = true;
    Guarded(*this, "OnEnable", [this] { OnEnable(); });
    // Switching off and on before Start queues the component twice; RunStarts skips the second
    // entry through started_.
    if (!started_) engine().QueueStart(*this);
}

void Component::RunDisable() {
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    // Subscriptions and routines end first, so OnDisable runs with them already stopped.
    DisposeBound(boundActive_);
    StopAllCoroutines();
    Guarded(*this, "OnDisable", [this] { OnDisable(); });
}

void Component::RunDestroy() {
    if (destroyed_) return;
    // Set before OnDestroy, so anything the hook tries to bind is disposed at once. OnDisable is
    // not called from here; that takes a separate RunDisable.
    destroyed_ = true;
    scene_detail::NoteActivationChange();
    if (awoken_) Guarded(*this, "OnDestroy", [this] { OnDestroy(); });
    DisposeBound(boundActive_);
    DisposeBound(boundLifetime_);
    StopAllCoroutines();
}

}  // namespace tb
