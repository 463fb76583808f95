// The running game's clock.
#include "platform/clock/Clock.h"

namespace tb {
namespace {
Clock* g_current = nullptr;
}

Clock* Clock::Current() {
    return g_current;
}
void Clock::SetCurrent(Clock* clock) {
    g_current = clock;
}

}  // namespace tb
