// A clock that only moves when told to: tests, the bot and the automation
// interface. Starts at 2026-01-01T12:00:00+00:00 unless given a moment.
#pragma once
#include "platform/clock/Clock.h"

namespace tb {

class FakeClock final : public Clock {
public:
    static constexpr DateTime kDefaultStart{1767268800, 0};  // 2026-01-01T12:00:00Z

    FakeClock() = default;
    explicit FakeClock(DateTime start) : now_(start) {}

    DateTime Now() const override { return now_; }
    void Shift(int64_t seconds) override { now_.unixSeconds += seconds; }

    // Jumps to a moment (with its offset).
    void Set(DateTime moment) { now_ = moment; }
    // Lets time pass; the same as Shift.
    void Advance(int64_t seconds) { Shift(seconds); }
    // The device moved to another time zone, or daylight saving began or
    // ended: same instant, another local wall time.
    void SetUtcOffset(int32_t offsetSeconds) { now_.utcOffsetSeconds = offsetSeconds; }

private:
    DateTime now_ = kDefaultStart;
};

}  // namespace tb
