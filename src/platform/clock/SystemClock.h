// The real wall clock: the system time with this machine's current UTC
// offset (so daylight saving and time-zone changes show in the offset).
#pragma once
#include "platform/clock/Clock.h"

namespace tb {

class SystemClock final : public Clock {
public:
    DateTime Now() const override;
    // Adds to a fixed offset applied to every later Now().
    void Shift(int64_t seconds) override { shift_ += seconds; }

private:
    int64_t shift_ = 0;
};

}  // namespace tb
