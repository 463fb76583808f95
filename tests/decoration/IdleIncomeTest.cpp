// The room's idle income over its six-hour period: the base rate, the part
// each decoration earns, the cap once the period is full, and clocks that
// went backwards.
#include <gtest/gtest.h>

#include "decoration/IdleIncome.h"

using Meadowgate::DecoHouse::IdleEarner;
using Meadowgate::DecoHouse::IdleIncome;

namespace {

constexpr int kHour = 3600;

struct IncomeCase {
    const char* what;
    int periodSeconds;
    std::vector<IdleEarner> owned;
    float gem, rate, fill;
    bool full;
};

class IdleIncomeCases : public ::testing::TestWithParam<IncomeCase> {};

TEST_P(IdleIncomeCases, EarnsForThePartOfTheSixHoursEachPieceWasOwned) {
    const IncomeCase& c = GetParam();
    const IdleIncome r = IdleIncome::Compute(c.periodSeconds, c.owned);
    EXPECT_NEAR(r.gem, c.gem, 1e-3) << c.what;
    EXPECT_NEAR(r.Income, c.rate, 1e-6) << c.what;
    EXPECT_NEAR(r.fill, c.fill, 1e-6) << c.what;
    EXPECT_EQ(r.full, c.full) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Period, IdleIncomeCases,
    ::testing::Values(
        IncomeCase{"bare room, 1 hour", kHour, {}, 3.0f, 0.05f, 1.0f / 6.0f, false},
        IncomeCase{"bare room, 7 hours: capped at six", 7 * kHour, {}, 18.0f, 0.05f, 1.0f, true},
        IncomeCase{"bare room, exactly six hours is full", 6 * kHour, {}, 18.0f, 0.05f, 1.0f, true},
        // 0.5 a minute bought 1 hour in: 0.05 x 120 + 0.5 x 60.
        IncomeCase{"bought at 1 h, seen at 2 h", 2 * kHour, {{0.5f, kHour}}, 36.0f, 0.55f, 1.0f / 3.0f, false},
        // Full: 18 + 0.5 x 300 minutes (the five hours it was owned within the six).
        IncomeCase{"bought at 1 h, seen at 8 h", 8 * kHour, {{0.5f, 7 * kHour}}, 168.0f, 0.55f, 1.0f, true},
        IncomeCase{"bought 7 h into a full period adds nothing yet", 7 * kHour + 60, {{0.5f, 60}}, 18.0f, 0.55f, 1.0f,
                   true},
        IncomeCase{"two pieces add up", 2 * kHour, {{0.5f, kHour}, {0.1f, 2 * kHour}}, 48.0f, 0.65f, 1.0f / 3.0f,
                   false},
        IncomeCase{"clock set back before the period began", -500, {{0.5f, -100}}, 0.0f, 0.55f, 0.0f, false},
        // A decoration never earns for longer than the period it is counted in.
        IncomeCase{"piece older than the period", kHour, {{0.5f, 5 * kHour}}, 33.0f, 0.55f, 1.0f / 6.0f, false}),
    [](const ::testing::TestParamInfo<IncomeCase>& info) { return "case" + std::to_string(info.index); });

TEST(IdleIncomeText, ShowsAtMostThreeDecimalsAndWholeAmountsPlain) {
    EXPECT_EQ(IdleIncome::GemText(36.0f), "36");
    EXPECT_EQ(IdleIncome::GemText(0.5f), "0.5");
    EXPECT_EQ(IdleIncome::GemText(3.14159f), "3.142");
    EXPECT_EQ(IdleIncome::RateText(0.05f + 0.02f), "0.07");
    EXPECT_EQ(IdleIncome::RateText(3.0f), "3");
}

}  // namespace
