#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace tb {

Subscription Scheduler::Interval(double period, std::function<void()> tick, double firstDelay) {
    auto state = std::make_shared<SubscriptionState>();
    if (period <= 0.0) {
        Log::Warn("scheduler: interval with period {} ignored", period);
        state->disposed = true;
        return Subscription(state);
    }
    entries_.push_back({state, std::move(tick), now_ + (firstDelay < 0.0 ? period : firstDelay), period,
                        nextOrder_++});
    return Subscription(state);
}

Subscription Scheduler::Timer(double delay, std::function<void()> done) {
    auto state = std::make_shared<SubscriptionState>();
    entries_.push_back({state, std::move(done), now_ + std::max(0.0, delay), 0.0, nextOrder_++});
    return Subscription(state);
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
