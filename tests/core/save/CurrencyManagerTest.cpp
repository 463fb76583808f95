// Amount and duration texts, time away and payment steps.
#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "core/CurrencyManager.h"
#include "platform/clock/DateTimeText.h"

namespace {

// Amounts of 1000 and more are divided down by thousands. Below 100 units the quotient keeps one
// decimal, rounded in tenths: 12345 is 123.45 tenths, so "12.3K". From 100 units up it is whole,
// as in "123K" for 123456. Under 1000 the fraction is cut, not rounded, and negative amounts get
// no suffix however large they are.
TEST(CurrencyManagerConvert, ShortAmounts) {
    // clang-format off
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {999.9, "999"}, {-0.5, "0"}, {-5000, "-5000"}, {-2500, "-2500"},
        {1000, "1K"},
        {1250, "1.2K"},     // 12.5 ties to even 12
        {1350, "1.4K"},     // 13.5 ties to even 14
        {1450, "1.4K"},     // 14.5 ties to even 14
        {1050, "1K"},       // 10.5 -> 10 -> "1", no ".0"
        {12345, "12.3K"},
        {99950, "100K"},    // 999.5 tenths ties to even 1000
        {99949, "99.9K"},
        {100500, "100K"},   // 100.5 ties to even 100
        {123456, "123K"},
        {999999, "1000K"},  // the < 1000 test comes before rounding
        {1000000, "1M"}, {1234567, "1.2M"}, {5e12, "5T"}, {1e15, "1aa"}, {2.5e17, "250aa"},
        {1e90, "1az"}, {999e90, "999az"},
    };
    // clang-format on
    for (const auto& [input, text] : cases) EXPECT_EQ(CurrencyManager::Convert(input), text) << input;
}

TEST(CurrencyManagerConvert, BeyondTheTableGivesTheUnsuffixedQuotient) {
    // 2e93 is 2000 times 1e90, the unit of the last suffix, and comes out bare instead of indexing
    // past the table.
    EXPECT_EQ(CurrencyManager::Convert(2e93), "2000");
    // Entry i stands for 10^(3(i+1)): entry 4 is 1e15 and entry 29 is 1e90. An entry inserted
    // earlier would shift the suffix of every larger amount.
    EXPECT_EQ(CurrencyManager::format.size(), 30u);
    EXPECT_EQ(CurrencyManager::format[4], "aa");
    EXPECT_EQ(CurrencyManager::format[29], "az");
}

// At most two units are shown and the rest is cut: 172799 lacks one second to two days and still
// reads "1d 23h". A zero second unit is dropped but its space stays, as in "1m ".
TEST(CurrencyManagerTime, ConvertTime) {
    const std::pair<int, const char*> cases[] = {
        {0, "0s"},         {59, "59s"},      {60, "1m "},        {125, "2m 5s"},
        {3599, "59m 59s"}, {3600, "1h "},    {3661, "1h 1m"},    {7199, "1h 59m"},
        {86400, "1d "},    {90061, "1d 1h"}, {172799, "1d 23h"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CurrencyManager::ConvertTime(seconds), text) << seconds;
}

// Hours appear from 3600 and days from 86400, while minutes and seconds are always there. Days may
// outgrow two digits: 8640000 / 86400 = 100.
TEST(CurrencyManagerTime, ConvertTime2) {
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"},           {5, "00:05"},           {125, "02:05"},
        {3599, "59:59"},        {3600, "01:00:00"},     {86399, "23:59:59"},
        {86400, "01:00:00:00"}, {90061, "01:01:01:01"}, {8640000, "100:00:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CurrencyManager::ConvertTime2(seconds), text) << seconds;
}

// Both texts are compared as instants, so their offsets count: now is 01:00:00 UTC and
// 01:59:59+01:00 is 00:59:59 UTC, one second earlier. A future moment stays negative, so callers
// must expect that.
TEST(CurrencyManagerOffline, SecondsSinceASavedMoment) {
    const tb::DateTime now = *tb::ParseDateTime("2026-03-29T03:00:00+02:00");
    struct Case {
        const char* saved;
        int seconds;
    };
    const Case cases[] = {
        {"", 0},
        {"2026-03-29T03:00:00+02:00", 0},
        {"2026-03-29T02:59:00+02:00", 60},
        {"2026-03-29T01:59:59+01:00", 1},      // across the change to summer time
        {"2026-03-29T10:00:00+09:00", 0},      // saved in another zone, same instant
        {"2026-03-29T04:00:00+02:00", -3600},  // a moment in the future
        {"2026-03-28T03:00:00+01:00", 82800},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrencyManager::Offline(c.saved, now), c.seconds) << c.saved;
}

using CurrencyManagerOfflineClock = test::SaveFixture;

// Without a second argument the moment to compare with comes from the fixture's clock.
TEST_F(CurrencyManagerOfflineClock, UsesTheRunningClockAndReadsBadTextsAsZero) {
    const std::string saved = tb::FormatDateTime(clock.Now());
    clock.Advance(125);
    EXPECT_EQ(CurrencyManager::Offline(saved), 125);
    clock.SetUtcOffset(-5 * 3600);  // the phone travelled; the time away did not change
    EXPECT_EQ(CurrencyManager::Offline(saved), 125);
    EXPECT_TRUE(logLines.empty());

    EXPECT_EQ(CurrencyManager::Offline(std::string("12/23/2026 5:02:52 AM")), 0);
    EXPECT_EQ(logLines.size(), 1u);
}

// The smaller of due and gold picks the step: up to 10 gives 1, up to 100 gives 5, up to 1000
// gives 50, up to 10000 gives 500, and above that 5000. Due 250 with gold 40 is judged by 40,
// hence 5. Without gold the step is 0.
TEST(CurrencyManagerReduceMoney, StepsByPriceDueOrByGold) {
    struct Case {
        double due, gold, step;
    };
    const Case cases[] = {
        {250, 1000, 50},        {250, 40, 5},         {250, 0, 0},
        {250, -3, 0},           {10, 10, 1},          {100, 100, 5},
        {100.5, 200, 50},       {1000, 5000, 50},     {1000.5, 5000, 500},
        {10000, 10000, 500},    {10001, 20000, 5000}, {50000, 10000, 500},
        {50000, 10000.5, 5000}, {20, 10, 1},          {20, 0.5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyManager::ReduceMoney(c.due, c.gold), c.step)
            << "due " << c.due << " gold " << c.gold;
}

}  // namespace
