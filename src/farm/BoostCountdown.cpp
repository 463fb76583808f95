/*
 * Restarts a one-second countdown on the caller's clock, dropping the previous ticks first.
 */
#include "farm/BoostCountdown.h"

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

void StartBoostCountdown(tb::Component& owner, BoostClock clock, float length, std::function<void(float)> tick,
                         std::function<void()> complete) {
    clock.ticks.Dispose();
    clock.time = clock.timeMax = length;
    // BoostClock holds references, so these pointers reach the caller's fields, which must outlive
    // the ticks.
    float* time = &clock.time;
    tb::Subscription* ticks = &clock.ticks;
    clock.ticks = owner.engine().scheduler().Interval(
        owner, tb::Until::Destroyed, 1.0, [time, ticks, tick = std::move(tick), complete = std::move(complete)] {
            *time -= 1.0f;
            tick(*time);
            if (*time <= 0.0f) {
                *time = 0.0f;
                // Disposed before complete, so a countdown restarted there keeps its ticks.
                ticks->Dispose();
                complete();
            }
        });
}
