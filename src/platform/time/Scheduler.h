// Repeating ticks and one-shot delays on game time. Every tick and delay is
// made with its owner (a component or a game object) and how long it may
// run: until the owner is destroyed, or until it stops being active. So a
// callback can never outlive the object it works on, even when nobody
// disposes it. The returned subscription may be kept (in a member) to
// dispose it earlier:
//
//   pulse = scheduler.Interval(*this, tb::Until::Inactive, 1.0, [this] { Tick(); });
//   scheduler.Timer(*this, tb::Until::Destroyed, 3.0, [this] { Close(); });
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

private:
    std::shared_ptr<SubscriptionState> state_;
};

// How long a tick or delay may run for its owner.
enum class Until {
    Destroyed,  // the owner's lifetime
    Inactive,   // the owner's active period (a component: active and enabled)
};

class Scheduler {
public:
    // Fires every `period` seconds; the first time after `firstDelay`
    // seconds (negative: after one period).
    Subscription Interval(Component& owner, Until until, double period, std::function<void()> tick,
                          double firstDelay = -1.0);
    Subscription Interval(GameObject& owner, Until until, double period, std::function<void()> tick,
                          double firstDelay = -1.0);
    // Fires once after `delay` seconds.
    Subscription Timer(Component& owner, Until until, double delay, std::function<void()> done);
    Subscription Timer(GameObject& owner, Until until, double delay, std::function<void()> done);

    // Engine side: the clock the schedule runs on, and running what is due.
    void SetNow(double now) { now_ = now; }
    double Now() const { return now_; }
    void RunDue();
    // Entries still scheduled (disposed ones are dropped lazily).
    size_t PendingCount() const;
    void Clear() { entries_.clear(); }

private:
    std::shared_ptr<SubscriptionState> AddInterval(double period, std::function<void()> tick, double firstDelay);
    std::shared_ptr<SubscriptionState> AddTimer(double delay, std::function<void()> done);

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
