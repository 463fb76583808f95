// Easing curves against their textbook formulas, and easing names.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

namespace {

using tb::Ease;

struct Point {
    Ease ease;
    float t;
    double expected;
};

constexpr double kPi = 3.14159265358979323846;
const double kBack = 1.70158;

// Expected values written from the classic closed forms, not from the
// library, so a wrong mapping (or a wrong curve) shows.
const Point kPoints[] = {
    {Ease::Linear, 0.3f, 0.3},
    {Ease::InQuad, 0.5f, 0.25},
    {Ease::OutQuad, 0.5f, 0.75},
    {Ease::InOutQuad, 0.25f, 0.125},
    {Ease::InOutQuad, 0.75f, 0.875},
    {Ease::OutCubic, 0.5f, 0.875},
    {Ease::InOutCubic, 0.25f, 0.0625},
    {Ease::InOutSine, 0.25f, (1.0 - std::cos(kPi * 0.25)) / 2.0},
    {Ease::OutBack, 0.5f, 1.0 + (kBack + 1.0) * std::pow(-0.5, 3) + kBack * 0.25},
    // OutBounce: the first fall lands at 1/2.75, then smaller bounces.
    {Ease::OutBounce, 0.25f, 7.5625 * 0.0625},
    {Ease::OutBounce, 0.5f, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
    {Ease::OutBounce, 0.8f, 7.5625 * std::pow(0.8 - 2.25 / 2.75, 2) + 0.9375},
    {Ease::OutBounce, 0.95f, 7.5625 * std::pow(0.95 - 2.625 / 2.75, 2) + 0.984375},
    // OutElastic: 2^(-10t) sin((t - p/4) 2pi / p) + 1 with period p = 0.3.
    {Ease::OutElastic, 0.1f, std::pow(2.0, -1.0) * std::sin((0.1 - 0.075) * 2 * kPi / 0.3) + 1.0},
    {Ease::OutElastic, 0.5f, std::pow(2.0, -5.0) * std::sin((0.5 - 0.075) * 2 * kPi / 0.3) + 1.0},
    {Ease::OutElastic, 0.7f, std::pow(2.0, -7.0) * std::sin((0.7 - 0.075) * 2 * kPi / 0.3) + 1.0},
    // Default evaluates as the built-in default, OutQuad.
    {Ease::Default, 0.5f, 0.75},
};

TEST(EaseTest, CurvesMatchTheirFormulas) {
    for (const Point& p : kPoints)
        EXPECT_NEAR(tb::EaseValue(p.ease, p.t), p.expected, 1e-5) << tb::EaseName(p.ease) << " at " << p.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClamps) {
    for (int i = int(Ease::Default); i <= int(Ease::InOutBounce); ++i) {
        const Ease e = Ease(i);
        EXPECT_EQ(tb::EaseValue(e, 0.0f), 0.0f) << tb::EaseName(e);
        EXPECT_EQ(tb::EaseValue(e, 1.0f), 1.0f) << tb::EaseName(e);
        EXPECT_EQ(tb::EaseValue(e, -0.5f), 0.0f) << tb::EaseName(e);
        EXPECT_EQ(tb::EaseValue(e, 2.0f), 1.0f) << tb::EaseName(e);
    }
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRefused) {
    for (int i = int(Ease::Default); i <= int(Ease::InOutBounce); ++i) {
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(tb::ParseEase(tb::EaseName(Ease(i)), parsed)) << tb::EaseName(Ease(i));
        EXPECT_EQ(parsed, Ease(i));
    }
    Ease untouched = Ease::OutBack;
    EXPECT_FALSE(tb::ParseEase("outbounce", untouched));
    EXPECT_FALSE(tb::ParseEase("", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
    EXPECT_STREQ(tb::EaseName(Ease::OutElastic), "OutElastic");
}

}  // namespace
