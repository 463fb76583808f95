// Date-time texts: the written form, strict parsing, and true differences
// across daylight-saving changes and time-zone moves.
#include <gtest/gtest.h>

#include "platform/clock/DateTimeText.h"
#include "platform/clock/FakeClock.h"

namespace {

constexpr int32_t kHour = 3600;

TEST(DateTimeText, FormatsLocalWallTimeWithItsOffset) {
    struct Case {
        tb::DateTime moment;
        const char* text;
    };
    // Each moment is a UTC instant in seconds plus an offset that changes only how it is written.
    // The instant 1797998572 is 04:02:52 UTC, so +01:00 shows 05:02:52, and -05:30 shows 22:32:52
    // on the day before.
    const Case cases[] = {
        {{0, 0}, "1970-01-01T00:00:00+00:00"},
        {{-1, 0}, "1969-12-31T23:59:59+00:00"},
        {{1797998572, kHour}, "2026-12-23T05:02:52+01:00"},
        {{1797998572, -(5 * kHour + 30 * 60)}, "2026-12-22T22:32:52-05:30"},
        {{1797998572, 14 * kHour}, "2026-12-23T18:02:52+14:00"},
        {{951782400, 0}, "2000-02-29T00:00:00+00:00"},   // leap day of a 400-year
        {{4107542399, 0}, "2100-02-28T23:59:59+00:00"},  // 2100 has no 29th
        {{-62135596800, 0}, "0001-01-01T00:00:00+00:00"},
        {{253402300799, 0}, "9999-12-31T23:59:59+00:00"},
        {{1797998572, kHour + 17}, "2026-12-23T04:02:52+00:00"},  // seconds offset: written as UTC
    };
    for (const Case& c : cases) EXPECT_EQ(tb::FormatDateTime(c.moment), c.text) << c.moment.unixSeconds;
}

TEST(DateTimeText, ParseReadsBackEveryWrittenMoment) {
    // A spread of moments over four centuries, with offsets east and west.
    const int32_t offsets[] = {0, kHour, -8 * kHour, 5 * kHour + 45 * 60, -(9 * kHour + 30 * 60), 14 * kHour};
    int checked = 0;
    // The step is 4517487 seconds, or 52 days and 6:51:27, so the time of day shifts along with
    // the date. That makes 2096 moments, and with six offsets 12576 round trips.
    for (int64_t t = -2208988800; t < 7258118400; t += 86400LL * 365 / 7 + 12345) {
        for (int32_t offset : offsets) {
            const tb::DateTime moment{t, offset};
            const std::string text = tb::FormatDateTime(moment);
            const auto back = tb::ParseDateTime(text);
            ASSERT_TRUE(back) << text;
            // Holds because every offset above is a whole number of minutes. One with odd seconds
            // is written as UTC and would come back with an offset of zero.
            ASSERT_EQ(*back, moment) << text;
            ++checked;
        }
    }
    // Guards against a changed range or step that would leave the loop with little or nothing to
    // check.
    EXPECT_GT(checked, 1000);
}

TEST(DateTimeText, ParseAcceptsZForUtc) {
    EXPECT_EQ(tb::ParseDateTime("2026-12-23T04:02:52Z"), (tb::DateTime{1797998572, 0}));
    EXPECT_EQ(tb::ParseDateTime("2026-12-23T05:02:52+01:00"), (tb::DateTime{1797998572, kHour}));
}

TEST(DateTimeText, ParseRejectsEverythingElse) {
    // Most entries are a good text with one thing wrong, so an entry that gets through points to
    // the check that failed.
    const char* bad[] = {
        "",
        "2026-12-23",
        "2026-12-23T05:02:52",        // no offset
        "2026-12-23 05:02:52+01:00",  // space for T
        "2026-12-23t05:02:52+01:00",
        "2026-12-23T05:02:52z",
        "2026-12-23T05:02:52+0100",
        "2026-12-23T05:02:52+01:00 ",  // trailing garbage
        "2026-12-23T05:02:52+01:00Z",
        " 2026-12-23T05:02:52+01:00",
        "2026-12-23T05:02:52.5+01:00",
        "2026/12/23T05:02:52+01:00",
        "2O26-12-23T05:02:52+01:00",  // letter O
        "2026-1a-23T05:02:52+01:00",
        "2026-+1-23T05:02:52+01:00",
        "2026-00-10T05:02:52+01:00",
        "2026-13-10T05:02:52+01:00",
        "2026-02-30T05:02:52+01:00",  // Feb 30
        "2026-02-29T05:02:52+01:00",  // not a leap year
        "2100-02-29T00:00:00+00:00",
        "2026-04-31T00:00:00+00:00",
        "2026-12-00T00:00:00+00:00",
        "2026-12-23T24:00:00+01:00",
        "2026-12-23T05:60:00+01:00",
        "2026-12-23T05:02:60+01:00",  // no leap seconds
        "2026-12-23T05:02:52+19:00",
        "2026-12-23T05:02:52+18:30",
        "2026-12-23T05:02:52+01:60",
        "2026-12-23T05:02:52*01:00",
        "23/12/2026 05:02:52",
        "12/23/2026 5:02:52 AM",
    };
    for (const char* text : bad) EXPECT_FALSE(tb::ParseDateTime(text)) << '"' << text << '"';
    // Near neighbours of refused texts that must pass: a real leap day, and an offset of exactly
    // 18 hours, the largest accepted here, where 18:30 is refused.
    EXPECT_TRUE(tb::ParseDateTime("2024-02-29T12:00:00+00:00"));
    EXPECT_TRUE(tb::ParseDateTime("2026-12-23T05:02:52-18:00"));
}

TEST(DateTimeText, DifferencesAreTrueSecondsAcrossOffsetChanges) {
    struct Case {
        const char* from;
        const char* to;
        int64_t seconds;
    };
    // Both ends are compared as UTC instants. In the first case 01:59:59+01:00 is 00:59:59 UTC and
    // 03:00:00+02:00 is 01:00:00 UTC, one second apart although the wall clock moved by an hour.
    // The last case crosses a leap day: 1 + 24 + 1 hours.
    const Case cases[] = {
        // Clocks go forward: 01:59:59 winter time to 03:00:00 summer time.
        {"2026-03-29T01:59:59+01:00", "2026-03-29T03:00:00+02:00", 1},
        // Clocks go back: the hour 02:00-03:00 happens twice.
        {"2026-10-25T02:30:00+02:00", "2026-10-25T02:30:00+01:00", kHour},
        // Flying from Hanoi to Paris: same instant, different wall time.
        {"2026-06-01T17:00:00+07:00", "2026-06-01T12:00:00+02:00", 0},
        {"2026-06-01T12:00:00+02:00", "2026-06-01T11:00:00Z", 1 * kHour},
        // The other way round is negative.
        {"2026-03-29T03:00:00+02:00", "2026-03-29T01:59:59+01:00", -1},
        {"2024-02-28T23:00:00+00:00", "2024-03-01T01:00:00+00:00", 26 * kHour},
    };
    for (const Case& c : cases) {
        const auto from = tb::ParseDateTime(c.from), to = tb::ParseDateTime(c.to);
        // Must come before the comparison, which dereferences both results.
        ASSERT_TRUE(from && to) << c.from << " " << c.to;
        EXPECT_EQ(tb::SecondsBetween(*from, *to), c.seconds) << c.from << " -> " << c.to;
    }
}

TEST(DateTimeText, DaysFromCivilAndBackAgree) {
    EXPECT_EQ(tb::DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(tb::DaysFromCivil(1969, 12, 31), -1);
    // Thirty years of 365 days, 7 leap days from 1972 to 1996, then 31 + 29 days for January and
    // February 2000: 10950 + 7 + 60.
    EXPECT_EQ(tb::DaysFromCivil(2000, 3, 1), 11017);
    // The range reaches about 2190 years to either side of 1970, so years below 1 are covered and
    // the year has to be signed. The step of 997 days lands on varied months and days.
    for (int64_t days = -800000; days <= 800000; days += 997) {
        int64_t y;
        unsigned m, d;
        tb::CivilFromDays(days, y, m, d);
        ASSERT_EQ(tb::DaysFromCivil(y, m, d), days) << y << "-" << m << "-" << d;
    }
}

TEST(FakeClock, MovesOnlyWhenToldAndZoneMovesKeepTheInstant) {
    tb::FakeClock clock;
    EXPECT_EQ(tb::FormatDateTime(clock.Now()), "2026-01-01T12:00:00+00:00");
    const tb::DateTime start = clock.Now();
    clock.Advance(90);
    clock.Shift(-30);
    // 90 seconds forward and 30 back leave 60, so the clock can also run backwards.
    EXPECT_EQ(tb::SecondsBetween(start, clock.Now()), 60);

    clock.SetUtcOffset(7 * kHour);
    EXPECT_EQ(tb::FormatDateTime(clock.Now()), "2026-01-01T19:01:00+07:00");
    // Still 60: the new offset moved the written hour from 12:01 to 19:01 but not the instant.
    EXPECT_EQ(tb::SecondsBetween(start, clock.Now()), 60);

    // Replaces the instant and the offset together, so the +07:00 set above is gone from the text.
    clock.Set({1797998572, kHour});
    EXPECT_EQ(tb::FormatDateTime(clock.Now()), "2026-12-23T05:02:52+01:00");
}

}  // namespace
