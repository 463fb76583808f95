#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace tb {

namespace {

// Binds a new entry to its owner; an owner already past the period asked
// for (destroyed, or inactive for Until::Inactive) disposes it at once.
template <typename Owner>
Subscription Bound(Owner& owner, Until until, std::shared_ptr<SubscriptionState> state) {
    if (!state->disposed) {
        if (until == Until::Inactive) {
            owner.BindActive(state);
        } else {
            owner.BindLifetime(state);
        }
    }
    return Subscription(std::move(state));
}

}  // namespace

std::shared_ptr<SubscriptionState> Scheduler::AddInterval(double period, std::function<void()> tick,
                                                          double firstDelay) {
    auto state = std::make_shared<SubscriptionState>();
    if (period <= 0.0) {
        Log::Warn("scheduler: interval with period {} ignored", period);
        state->disposed = true;
        return state;
    }
    entries_.push_back({state, std::move(tick), now_ + (firstDelay < 0.0 ? period : firstDelay), period,
                        nextOrder_++});
    return state;
}

std::shared_ptr<SubscriptionState> Scheduler::AddTimer(double delay, std::function<void()> done) {
    auto state = std::make_shared<SubscriptionState>();
    entries_.push_back({state, std::move(done), now_ + std::max(0.0, delay), 0.0, nextOrder_++});
    return state;
}

Subscription Scheduler::Interval(Component& owner, Until until, double period, std::function<void()> tick,
                                 double firstDelay) {
    return Bound(owner, until, AddInterval(period, std::move(tick), firstDelay));
}
Subscription Scheduler::Interval(GameObject& owner, Until until, double period, std::function<void()> tick,
                                 double firstDelay) {
    return Bound(owner, until, AddInterval(period, std::move(tick), firstDelay));
}
Subscription Scheduler::Timer(Component& owner, Until until, double delay, std::function<void()> done) {
    return Bound(owner, until, AddTimer(delay, std::move(done)));
}
Subscription Scheduler::Timer(GameObject& owner, Until until, double delay, std::function<void()> done) {
    return Bound(owner, until, AddTimer(delay, std::move(done)));
}

void Scheduler::RunDue() {
    // Each pass runs the earliest due entry, so ticks added or disposed by a
    // callback are honoured at once. A bound on passes guards against an
    // interval far shorter than the frame.
    for (int guard = 0; guard < 100000; ++guard) {
        Entry* next = nullptr;
        for (auto& e : entries_) {
            if (e.state->disposed || e.due > now_ + 1e-6) continue;
            if (!next || e.due < next->due || (e.due == next->due && e.order < next->order)) next = &e;
        }
        if (!next) break;
        auto state = next->state;
        auto fn = next->fn;  // the callback may add entries and move the vector
        if (next->period > 0.0) {
            next->due += next->period;
        } else {
            state->disposed = true;
        }
        try {
            fn();
        } catch (const std::exception& ex) {
            Log::Error("scheduled callback failed: {}", ex.what());
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state->disposed; }),
                   entries_.end());
}

size_t Scheduler::PendingCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.state->disposed; }));
}

}  // namespace tb
