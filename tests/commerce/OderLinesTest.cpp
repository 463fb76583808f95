// How an order's lines are drawn: the base quantity's limits, the chance of
// each line, the sizes and prices that follow one draw, and the rule that
// an order never asks for one product twice.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "commerce/Oder.h"
#include "platform/base/Random.h"
#include "support/ProgressionWorld.h"

namespace {

TEST(OderLines, BaseQuantityIsWhatTheFarmMakesLimitedToOneThroughAThousand) {
    struct Case {
        int quantity, multiplier;
        float timeProduce, configTime, base;
    } cases[] = {
        {6, 60, 30.0f, 1.0f, 12.0f},     // wheat in slot 0
        {1, 3, 10.0f, 1.0f, 1.0f},       // 0.3 is raised to 1
        {5, 1000, 1.0f, 1.0f, 1000.0f},  // 5,000 is limited to 1,000
        {6, 60, 60.0f, 2.0f, 12.0f},     // a time scaled by 2 counts at its own length
        {6, 60, 0.0f, 1.0f, 1000.0f},    // made in no time: the limit, not a division by zero
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OderLineBase(c.quantity, c.multiplier, c.timeProduce, c.configTime), c.base)
            << c.quantity << " x " << c.multiplier << " / " << c.timeProduce;
}

struct OderLinesDraw : ::testing::Test {
    Catalogue catalogue = progression::ShippedCatalogue();
    tb::Random random{11};
};

TEST_F(OderLinesDraw, EachLineHasItsChanceAndNoProductComesTwice) {
    catalogue.dataOders = {DataOder{{100.0f, 50.0f, 0.0f}, 2}};
    const int level = 5;  // wheat, corn, carrot, egg, milk, bread
    int withSecond = 0;
    constexpr int kDraws = 400;
    for (int i = 0; i < kDraws; ++i) {
        Oder o;
        DrawOderLines(o, 0, level, catalogue, 1.0f, random);
        ASSERT_GE(o.ProductNeed.size(), 1u);
        ASSERT_LE(o.ProductNeed.size(), 2u);
        if (o.ProductNeed.size() == 2) ++withSecond;
        std::set<int> ids;
        for (const ItemOderNeed& line : o.ProductNeed) {
            EXPECT_TRUE(ids.insert(line.idProduct).second) << "product " << line.idProduct << " twice";
            EXPECT_LE(catalogue.Product(line.idProduct)->levelUnlock, level);
        }
    }
    EXPECT_NEAR(double(withSecond) / kDraws, 0.5, 0.1);
}

TEST_F(OderLinesDraw, SizeExperienceAndGoldFollowTheSlotAndTheProduct) {
    catalogue.dataOders = {DataOder{{100.0f}, 2}};
    // Only wheat can be made: Quantity 6, 30 s, 4 gold; slot 1 counts 90 s of it.
    for (ItemProduct& p : catalogue.dataProduct.listProduct) p.levelUnlock = 50;
    catalogue.dataProduct.listProduct[0].levelUnlock = 1;
    const ItemProduct& wheat = catalogue.dataProduct.listProduct[0];
    const DataOder2& slot = catalogue.dataOders2[1];
    const float base = float(wheat.Quantity) * float(slot.Mutiplier) / wheat.timeProduce;  // 18
    for (int i = 0; i < 100; ++i) {
        Oder o;
        DrawOderLines(o, 1, 1, catalogue, 1.0f, random);
        ASSERT_EQ(o.ProductNeed.size(), 1u);
        const ItemOderNeed& line = o.ProductNeed[0];
        EXPECT_EQ(line.idProduct, 0);
        EXPECT_EQ(line.countCurrent, 0);
        EXPECT_GE(line.countNeed, int(std::ceil(0.5f * base)));
        EXPECT_LE(line.countNeed, int(std::ceil(base)));
        EXPECT_FLOAT_EQ(o.gold, wheat.price * float(line.countNeed));
        // The draw d that sized the line also sizes its experience.
        const float perUnit = slot.exp / float(wheat.Quantity) * 1.5f;
        EXPECT_GE(o.exp, std::ceil(0.5f * perUnit * float(line.countNeed)) - 1.0f);
        EXPECT_LE(o.exp, std::ceil(perUnit * float(line.countNeed)));
        EXPECT_EQ(o.exp, std::floor(o.exp));
    }
}

TEST_F(OderLinesDraw, LinesStopWhenEveryProductIsAlreadyInTheOrder) {
    catalogue.dataOders = {DataOder{{100.0f, 100.0f, 100.0f, 100.0f}, 2}};
    const std::vector<int> unlocked = catalogue.UnlockedProducts(1);  // wheat and egg
    ASSERT_EQ(unlocked.size(), 2u);
    Oder o;
    DrawOderLines(o, 0, 1, catalogue, 1.0f, random);
    ASSERT_EQ(o.ProductNeed.size(), 2u);
    EXPECT_NE(o.ProductNeed[0].idProduct, o.ProductNeed[1].idProduct);
}

TEST_F(OderLinesDraw, NoChanceGivesAnEmptyOrderThatPaysNothing) {
    catalogue.dataOders = {DataOder{{0.0f, 0.0f}, 2}};
    Oder o;
    o.ProductNeed.push_back({0, 0, 3});
    o.gold = 12.0f;
    DrawOderLines(o, 0, 1, catalogue, 1.0f, random);
    EXPECT_TRUE(o.ProductNeed.empty());
    EXPECT_EQ(o.gold, 0.0f);
    EXPECT_EQ(o.exp, 0.0f);
}

}  // namespace
