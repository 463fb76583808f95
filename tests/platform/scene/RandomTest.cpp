/*
 * Checks that equal seeds repeat the same draws and that integer, float and in-sphere draws keep
 * to their bounds.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/base/Random.h"

namespace {

TEST(RandomTest, SameSeedSameDraws) {
    tb::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // Two seeds may agree on a single draw by chance, so one difference in a hundred is
        // enough.
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(RandomTest, DrawsStayInTheirRanges) {
    tb::Random r(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        const int v = r.Range(3, 6);  // half-open: 3, 4 or 5
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawLow |= v == 3;
        sawHigh |= v == 5;
        const float f = r.Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        // The small margin allows for rounding in the length of a point near the surface.
        ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f + 1e-6f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.Range(5, 5), 5);  // empty range
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

}  // namespace
