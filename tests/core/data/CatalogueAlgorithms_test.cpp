// Catalogue look-ups and algorithms on small hand-made catalogues: the
// weighted product pick, time scaling, clamped level and order look-ups and
// the checked look-ups that report a bad id once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/Catalogue.h"
#include "core/data/ProductPick.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"

namespace {

// A product's id is its position in the list, so the n-th weight belongs to product n. The other
// fields keep their defaults.
DataProduct ProductsWithWeights(const std::vector<float>& weights) {
    DataProduct d;
    for (float w : weights) {
        ItemProduct p;
        p.percent = w;
        d.listProduct.push_back(p);
    }
    return d;
}

// Counts error lines written while it lives.
class ErrorCounter {
public:
    // SetSink hands back the sink it replaces, which is kept for the destructor. While the counter
    // lives, messages are not passed on to that earlier sink.
    ErrorCounter() {
        previous_ = tb::Log::SetSink([this](tb::LogLevel level, std::string_view) {
            if (level == tb::LogLevel::Error) ++count;
        });
    }
    // The installed sink holds a pointer to this object, so it must be taken out before the object
    // goes away.
    ~ErrorCounter() { tb::Log::SetSink(previous_); }
    int count = 0;

private:
    tb::Log::Sink previous_;
};

// One draw given directly as r instead of coming from a random generator, so the limits between
// candidates can be hit exactly.
struct PickCase {
    double r;
    int expected;                // product id returned
    std::vector<int> remaining;  // candidates left afterwards
};

TEST(WeightedPick, WalksRunningSumAndRemovesTheChosen) {
    // Weights 10, 0, 30 on products 0, 1, 2.
    const DataProduct products = ProductsWithWeights({10, 0, 30});
    // The running sums are 10, 10 and 40. A draw takes the first candidate whose sum is not below
    // it: 10.5 passes the first two and stops at product 2.
    const PickCase cases[] = {
        {0.0, 0, {1, 2}},      // the lower end goes to the first candidate
        {10.0, 0, {1, 2}},     // a draw equal to a running sum stays with that candidate
        {10.5, 2, {0, 1}},     // the zero weight never catches a draw above the sum before it
        {40.0, 2, {0, 1}},     // the upper end goes to the last weighted candidate
        {40.5, 0, {0, 1, 2}},  // past the total: nothing chosen, nothing removed
    };
    for (const PickCase& c : cases) {
        // Made anew for each case because a pick erases the chosen id from the list.
        std::vector<int> candidates = {0, 1, 2};
        // The id 0 is returned both for product 0 and for no choice, so the result alone cannot
        // tell r = 0 from r = 40.5. The remaining candidates do.
        EXPECT_EQ(PickWeightedProduct(products, candidates, c.r), c.expected) << "r = " << c.r;
        EXPECT_EQ(candidates, c.remaining) << "r = " << c.r;
    }
}

TEST(WeightedPick, ReturnsCatalogueIdsAndZeroWhenEmpty) {
    const DataProduct products = ProductsWithWeights({5, 5, 5, 10, 5, 20});
    std::vector<int> candidates = {3, 5};
    // Only the candidates count: products 3 and 5 weigh 10 and 20, although the catalogue's total
    // is 50.
    EXPECT_DOUBLE_EQ(TotalPercent(products, candidates), 30.0);
    // 25 lies above 10 and within 30, so the second candidate is chosen. The result is its product
    // id 5, not its position 1.
    EXPECT_EQ(PickWeightedProduct(products, candidates, 25.0), 5);
    EXPECT_EQ(candidates, std::vector<int>{3});
    EXPECT_EQ(PickWeightedProduct(products, candidates, 0.0), 3);
    EXPECT_TRUE(candidates.empty());
    // An empty list also gives 0, which is a valid product id, so a caller has to check for
    // candidates first.
    EXPECT_EQ(PickWeightedProduct(products, candidates, 0.0), 0);
    tb::Random random(7);
    EXPECT_EQ(PickWeightedProduct(products, candidates, random), 0);
    EXPECT_TRUE(candidates.empty());
}

TEST(WeightedPick, RandomDrawFollowsTheWeights) {
    const DataProduct products = ProductsWithWeights({10, 0, 30});
    // A fixed seed makes the run repeatable.
    tb::Random random(12345);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        std::vector<int> candidates = {0, 1, 2};
        const int id = PickWeightedProduct(products, candidates, random);
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 2);
        ASSERT_EQ(candidates.size(), 2u);  // a choice is always made from a non-empty list
        ++counts[id];
    }
    EXPECT_EQ(counts[1], 0);
    // Product 2 has 30 of the total weight 40, so its share should be near 0.75. Over 4000 draws
    // chance alone moves it by less than 0.01 as a rule, so the margin of 0.05 is wide.
    EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.05);
    // All weights zero: the draw is 0 and the first candidate wins.
    const DataProduct zero = ProductsWithWeights({0, 0});
    // The ids are in reverse order to show that the first candidate in the list wins, not the
    // lowest id.
    std::vector<int> candidates = {1, 0};
    EXPECT_EQ(PickWeightedProduct(zero, candidates, random), 1);
}

TEST(TimeScale, TruncatesThenMultiplies) {
    struct Case {
        float time, scale, expected;
    };
    // The fraction is dropped before scaling: 90.7 becomes 90 and then 45, not 45.35, and 59.99 at
    // 0.1 gives 5.9. The result itself may still have a fraction.
    const Case cases[] = {
        {90.7f, 0.5f, 45.0f}, {90.7f, 1.0f, 90.0f}, {30.0f, 2.0f, 60.0f}, {59.99f, 0.1f, 5.9f}};
    for (const Case& c : cases) {
        Catalogue cat;
        cat.dataProduct = ProductsWithWeights({1});
        cat.dataProduct.listProduct[0].timeProduce = c.time;
        cat.ApplyTimeScale(c.scale);
        EXPECT_FLOAT_EQ(cat.dataProduct.listProduct[0].timeProduce, c.expected) << c.time << " x " << c.scale;
    }
}

TEST(CatalogueLookup, LevelAndOrderRecordsClampIntoTheTable) {
    Catalogue cat;
    // Each record carries its own position, 100 + i and i + 1, so the value found tells which
    // record was used.
    for (int i = 0; i < 10; ++i) {
        levelUp l;
        l.expNeed = 100.0f + i;
        cat.dataLevelUp.push_back(l);
        DataOder o;
        o.CountOder = i + 1;
        cat.dataOders.push_back(o);
    }
    // Levels index the table from 0, so level 1 gives 101. Anything above 9 gets the last record.
    const std::pair<int, float> levels[] = {{-5, 100}, {0, 100},  {1, 101},
                                            {9, 109},  {12, 109}, {1 << 30, 109}};
    for (auto [level, need] : levels) EXPECT_FLOAT_EQ(cat.LevelRecord(level).expNeed, need) << level;
    // Orders count from level 1, so level 1 takes the first record, where LevelRecord would take
    // the second. INT32_MIN guards the step down by one, which would overflow if done before
    // clamping.
    const std::pair<int, int> orders[] = {{1, 1},   {2, 2},   {0, 1},        {-3, 1},
                                          {10, 10}, {50, 10}, {INT32_MIN, 1}};
    for (auto [level, count] : orders) EXPECT_EQ(cat.OrderTemplateForLevel(level).CountOder, count) << level;

    // With no record to clamp to, both look-ups give the values of a default record.
    Catalogue empty;
    EXPECT_FLOAT_EQ(empty.LevelRecord(3).expNeed, levelUp{}.expNeed);
    EXPECT_EQ(empty.OrderTemplateForLevel(3).CountOder, DataOder{}.CountOder);
}

TEST(CatalogueLookup, BadIdsGiveNullAndAreReportedOnce) {
    Catalogue cat;
    cat.dataProduct = ProductsWithWeights({1, 2});
    // Sizes are chosen so that the last valid index and the one after it can both be tried. Only
    // room 1 has decorations, and the order slots stay empty.
    cat.dataMission.listMission.resize(9);
    cat.DataDeco.listItemDeco.resize(5);
    cat.DataDeco.listItemDeco[1].listDeco.resize(4);
    cat.language.Language.data.resize(3);
    ErrorCounter errors;
    EXPECT_NE(cat.Product(1), nullptr);
    EXPECT_EQ(cat.Product(2), nullptr);
    EXPECT_EQ(cat.Product(2), nullptr);
    // The second request for product 2 still returns null but adds no line. A different bad id,
    // such as -1, is reported on its own.
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(cat.Product(-1), nullptr);
    EXPECT_EQ(errors.count, 2);
    EXPECT_NE(cat.MissionAt(8), nullptr);
    EXPECT_EQ(cat.MissionAt(9), nullptr);
    EXPECT_NE(cat.Deco(1, 3), nullptr);
    EXPECT_EQ(cat.Deco(1, 4), nullptr);
    EXPECT_EQ(cat.Deco(5, 0), nullptr);
    EXPECT_EQ(cat.DecoRoom(-1), nullptr);
    EXPECT_EQ(cat.OrderSlot(0), nullptr);
    EXPECT_EQ(cat.LanguageEntry(3), nullptr);
    EXPECT_NE(cat.LanguageEntry(2), nullptr);
    // Two product errors plus one each for mission 9, decoration 4 in room 1, room 5, room -1,
    // order slot 0 and language entry 3 make eight.
    EXPECT_EQ(errors.count, 8);
    EXPECT_EQ(cat.Deco(1, 4), nullptr);
    EXPECT_EQ(errors.count, 8);
}

TEST(CatalogueLookup, UnlockedProductsKeepCatalogueOrder) {
    Catalogue cat;
    cat.dataProduct = ProductsWithWeights({1, 1, 1, 1, 1});
    const int unlock[] = {1, 3, 1, 2, 3};
    for (int i = 0; i < 5; ++i) cat.dataProduct.listProduct[i].levelUnlock = unlock[i];
    // Products unlock from level 1 here, so level 0 has none.
    EXPECT_EQ(cat.UnlockedProducts(0), std::vector<int>{});
    EXPECT_EQ(cat.UnlockedProducts(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(cat.UnlockedProducts(2), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(cat.UnlockedProducts(99), (std::vector<int>{0, 1, 2, 3, 4}));
    // Matches the level exactly, while UnlockedProducts also includes everything from lower
    // levels.
    EXPECT_EQ(cat.ProductsUnlockedAt(3), (std::vector<int>{1, 4}));
    EXPECT_EQ(cat.ProductsUnlockedAt(4), std::vector<int>{});
}

TEST(CatalogueLookup, RandomNameDrawsEveryName) {
    Catalogue cat;
    tb::Random random(3);
    EXPECT_EQ(cat.RandomName(random), "");
    cat.listnameCustomer = {"Anna", "Minh", "Mei"};
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 300; ++i) {
        const std::string& n = cat.RandomName(random);
        // The names differ, so a draw raises at most one counter. The total of 300 below therefore
        // shows that no draw returned anything else.
        for (int k = 0; k < 3; ++k) seen[k] += n == cat.listnameCustomer[k];
    }
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 300);
    // An even draw gives about 100 each, so 50 leaves wide room for chance.
    for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 50) << cat.listnameCustomer[k];
}

}  // namespace
