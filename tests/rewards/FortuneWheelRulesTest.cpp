// The wheel's rules on their own: which sector a draw lands on, where each
// sector stops, the turning curve and the gold that grows with the level.
#include <gtest/gtest.h>

#include <vector>

#include "rewards/FortuneWheelManager.h"
#include "rewards/FortuneWheelSector.h"

using W = FortuneWheelManager;

TEST(FortuneWheelDraw, ADrawGoesToTheFirstSectorWhoseRunningSumReachesIt) {
    const std::vector<float> weights = {1.0f, 1.0f, 2.0f};
    struct Case {
        float r;
        int sector;
    };
    // A draw equal to a running sum belongs to that sector, not the next.
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 0}, Case{1.001f, 1}, Case{2.0f, 1}, Case{2.001f, 2},
                          Case{4.0f, 2}})
        EXPECT_EQ(W::PickSector(weights, c.r), c.sector) << "r = " << c.r;
    // Past the total (cannot be drawn) and all weights 0: the first sector.
    EXPECT_EQ(W::PickSector(weights, 4.5f), 0);
    EXPECT_EQ(W::PickSector({0.0f, 0.0f, 0.0f}, 0.0f), 0);
}

TEST(FortuneWheelDraw, EachSectorHasItsTargetAngle) {
    // 360 div n: 7 sectors are 51 degrees apart, not 51.43.
    EXPECT_EQ(W::TargetAngle(0, 3), 120.0f);
    EXPECT_EQ(W::TargetAngle(2, 3), 360.0f);
    EXPECT_EQ(W::TargetAngle(0, 8), 45.0f);
    EXPECT_EQ(W::TargetAngle(7, 8), 360.0f);
    EXPECT_EQ(W::TargetAngle(6, 7), 357.0f);
    // Five turns on, 20 degrees short: inside the sector for up to 18 sectors.
    EXPECT_EQ(W::TargetAngle(1, 3) + W::kFullTurns - W::kStopShort, 2020.0f);
}

TEST(FortuneWheelDraw, TheTurnStartsAndStopsGently) {
    EXPECT_EQ(W::Smootherstep(0.0f), 0.0f);
    EXPECT_EQ(W::Smootherstep(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(W::Smootherstep(0.5f), 0.5f);
    // Slow at both ends: a tenth of the time covers well under a tenth of the way.
    EXPECT_LT(W::Smootherstep(0.1f), 0.01f);
    EXPECT_GT(W::Smootherstep(0.9f), 0.99f);
    EXPECT_EQ(W::Smootherstep(1.2f), 1.0f);
}

TEST(FortuneWheelDraw, GoldGrowsWithTheLevelAndGemsDoNot) {
    struct Case {
        TypeRewardSpin type;
        double base;
        int level;
        double paid;
    };
    for (const Case& c : {Case{TypeRewardSpin::Gold, 100, 1, 100}, Case{TypeRewardSpin::Gold, 100, 5, 900},
                          Case{TypeRewardSpin::Gold, 100, 10, 1900}, Case{TypeRewardSpin::Gem, 5, 1, 5},
                          Case{TypeRewardSpin::Gem, 5, 10, 5}})
        EXPECT_EQ(FortuneWheelSector::ScaledAmount(c.type, c.base, c.level), c.paid)
            << "base " << c.base << " at level " << c.level;
}
