// The system clock takes its UTC offset from the zone rules in force at the
// moment it reports, and Shift moves it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/clock/FakeClock.h"
#include "platform/clock/SystemClock.h"

namespace {

// Runs the test under a POSIX TZ rule (no zone database needed).
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        old_ ? setenv("TZ", old_->c_str(), 1) : unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// A system clock shifted so that it reads about `target`.
tb::DateTime SystemNowAround(int64_t target) {
    tb::SystemClock clock;
    clock.Shift(target - int64_t(std::time(nullptr)));
    return clock.Now();
}

TEST(SystemClock, OffsetFollowsDaylightSavingRules) {
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const int64_t winter = 1767268800;  // 2026-01-01T12:00:00Z
    const int64_t summer = 1782907200;  // 2026-07-01T12:00:00Z
    const tb::DateTime w = SystemNowAround(winter), s = SystemNowAround(summer);
    EXPECT_EQ(w.utcOffsetSeconds, 3600);
    EXPECT_EQ(s.utcOffsetSeconds, 7200);
    EXPECT_NEAR(double(w.unixSeconds), double(winter), 5);
    EXPECT_NEAR(double(s.unixSeconds), double(summer), 5);
}

TEST(SystemClock, OffsetWestOfGreenwichIsNegative) {
    ZoneScope zone("XST+3:30");
    EXPECT_EQ(tb::SystemClock().Now().utcOffsetSeconds, -(3 * 3600 + 30 * 60));
}

TEST(Clock, CurrentIsWhatWasSet) {
    tb::FakeClock clock;
    tb::Clock* before = tb::Clock::Current();
    tb::Clock::SetCurrent(&clock);
    EXPECT_EQ(tb::Clock::Current(), &clock);
    tb::Clock::SetCurrent(before);
}

}  // namespace
