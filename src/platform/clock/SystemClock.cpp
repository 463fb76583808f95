// System time and the local UTC offset from the C library's zone rules.
#include "platform/clock/SystemClock.h"

#include <ctime>

namespace tb {

DateTime SystemClock::Now() const {
    const std::time_t t = std::time(nullptr) + std::time_t(shift_);
    std::tm local{};
    DateTime now{int64_t(t), 0};
    if (localtime_r(&t, &local)) now.utcOffsetSeconds = int32_t(local.tm_gmtoff);
    return now;
}

}  // namespace tb
