// The one-second countdown both timed boosts (rain, auto-harvest) run: the
// seconds fall by one a tick whatever the weather, each tick reports the
// seconds left (the boost posts its event and saves them), and at zero the
// ticks stop and the boost ends. The ticks are bound to the boost's owner.
#pragma once
#include <functional>

#include "platform/time/Scheduler.h"

namespace tb {
class Component;
}

struct BoostClock {
    float& time;               // seconds left
    float& timeMax;            // length of the current run
    tb::Subscription& ticks;   // the running tick
};

// Restarts `clock` at `length` seconds. `tick` runs after every second with
// the seconds left; `complete` once they reach 0 (time then reads 0).
void StartBoostCountdown(tb::Component& owner, BoostClock clock, float length, std::function<void(float)> tick,
                         std::function<void()> complete);
