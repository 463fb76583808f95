// Repeating ticks and one-shot delays on game time. Every subscription can
// be disposed, and is normally bound to an owner (a component or a game
// object) so that it dies with the owner's lifetime or active period:
//
//   Subscription s = scheduler.Interval(1.0, [this] { Tick(); });
//   s.AddToActive(*this);   // disposed when this component is disabled
//
// Due callbacks run in the engine's "timers and routines" phase, after
// Update, in order of due time (ties in subscription order). A tick that
// fell due several times in one long frame fires that many times.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tb {

class Component;
class GameObject;

struct SubscriptionState {
    bool disposed = false;
};

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<SubscriptionState> state) : state_(std::move(state)) {}

    void Dispose() {
        if (state_) state_->disposed = true;
    }
    bool IsDisposed() const { return !state_ || state_->disposed; }
    // Disposed when the owner is destroyed.
    Subscription& AddTo(Component& owner);
    Subscription& AddTo(GameObject& owner);
    // Disposed when the owner stops being active (or is destroyed).
    Subscription& AddToActive(Component& owner);
    Subscription& AddToActive(GameObject& owner);

private:
    std::shared_ptr<SubscriptionState> state_;
};

class Scheduler {
public:
    // Fires every `period` seconds; the first time after `firstDelay`
    // seconds (negative: after one period).
    Subscription Interval(double period, std::function<void()> tick, double firstDelay = -1.0);
    // Fires once after `delay` seconds.
    Subscription Timer(double delay, std::function<void()> done);

    // Engine side: the clock the schedule runs on, and running what is due.
    void SetNow(double now) { now_ = now; }
    double Now() const { return now_; }
    void RunDue();
    // Entries still scheduled (disposed ones are dropped lazily).
    size_t PendingCount() const;
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<SubscriptionState> state;
        std::function<void()> fn;
        double due;
        double period;  // 0 for one-shot
        uint64_t order;
    };
    std::vector<Entry> entries_;
    double now_ = 0.0;
    uint64_t nextOrder_ = 0;
};

}  // namespace tb
