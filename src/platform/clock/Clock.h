// Wall-clock time for the game: the local date-time with its UTC offset.
// Game logic never reads the system clock directly; it asks the running
// game's Clock, which tests replace with a FakeClock.
#pragma once
#include <cstdint>

namespace tb {

// A moment, as the local date-time of the place where it was taken.
struct DateTime {
    int64_t unixSeconds = 0;       // seconds since 1970-01-01T00:00:00Z
    int32_t utcOffsetSeconds = 0;  // local time = UTC + offset
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The current moment, moved by every Shift so far.
    virtual DateTime Now() const = 0;
    // Moves this clock forward (or back, when negative) by whole seconds:
    // time spent away, for the automation interface and tests.
    virtual void Shift(int64_t seconds) = 0;

    // The clock of the game that is running, or null.
    static Clock* Current();
    static void SetCurrent(Clock* clock);
};

}  // namespace tb
