// The shipped data set: it loads, its texts are real translations, its order
// tables never ask for more distinct products than a level has unlocked, and
// a new player doing exactly what the tutorial asks reaches level 4 by the
// time mission 7 (serve a customer, who only comes from level 4) is current.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/data/CatalogueLoader.h"

namespace {

const Catalogue& Shipped() {
    static const Catalogue catalogue = [] {
        Catalogue c;
        std::string error;
        const bool ok = LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", c, error);
        EXPECT_TRUE(ok) << error;
        return c;
    }();
    return catalogue;
}

bool HasCjk(const std::string& s) {
    // Any three-byte UTF-8 sequence in U+4E00..U+9FFF (lead bytes E4..E9).
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xE4 && c <= 0xE9) return true;
    }
    return false;
}

TEST(ShippedCatalogue, LoadsWithEveryListTheGameNeeds) {
    const Catalogue& c = Shipped();
    ASSERT_GE(c.ProductCount(), 11);
    EXPECT_GE(c.dataLevelUp.size(), 31u);
    EXPECT_EQ(c.MissionCount(), 9);
    EXPECT_GE(c.listnameCustomer.size(), 30u);
    EXPECT_FLOAT_EQ(c.default_Config_Time, 1.0f);
    EXPECT_FALSE(c.testDataa);
    ASSERT_EQ(c.DataDeco.listItemDeco.size(), 5u);
    for (const auto& room : c.DataDeco.listItemDeco) {
        EXPECT_GE(room.listDeco.size(), 4u) << room.name;
        EXPECT_LE(room.listDeco.size(), 6u) << room.name;
        for (const auto& d : room.listDeco) {
            EXPECT_TRUE(d.typeUnlock == Meadowgate::DecoHouse::TypeUnlockDecoRoom::Gem ||
                        d.typeUnlock == Meadowgate::DecoHouse::TypeUnlockDecoRoom::Ads)
                << d.name;
            EXPECT_GT(d.price, 0.0f) << d.name;
        }
    }
}

TEST(ShippedCatalogue, EveryEntryIsTranslated) {
    for (const ItemLanguage& e : Shipped().language.Language.data) {
        EXPECT_TRUE(HasCjk(e.cn)) << "entry " << e.id << " has no Chinese: " << e.cn;
        EXPECT_NE(e.vni, e.eng) << "entry " << e.id << " is not translated to Vietnamese";
    }
}

TEST(ShippedCatalogue, OrdersNeverRunOutOfDistinctProducts) {
    const Catalogue& c = Shipped();
    for (int level = 1; level <= static_cast<int>(c.dataLevelUp.size()); ++level) {
        const DataOder& d = c.OrderTemplateForLevel(level);
        const auto lines =
            std::count_if(d.percentProduct.begin(), d.percentProduct.end(), [](float p) { return p > 0; });
        EXPECT_LE(static_cast<size_t>(lines), c.UnlockedProducts(level).size()) << "level " << level;
        EXPECT_NE(c.OrderSlot(d.CountOder - 1), nullptr) << "level " << level;
    }
}

// The experience rule of the heads-up display: at most one level per gain.
struct Player {
    const Catalogue& c;
    int level = 1;
    float exp = 0;
    void Gain(float g) {
        exp += g;
        const float need = c.LevelRecord(level).expNeed;
        if (need <= exp) {
            exp -= need;
            ++level;
        }
    }
};

TEST(ShippedCatalogue, TutorialReachesLevelFourBeforeTheCustomerMission) {
    const Catalogue& c = Shipped();
    const ItemProduct& wheat = *c.Product(0);
    const ItemProduct& egg = *c.Product(8);
    const ItemProduct& bread = *c.Product(10);
    Player p{c};
    // Only what the missions require; the ripe start of the tutorial field
    // and any extra harvest only add experience.
    // Mission 0 (sow) pays no experience. Mission 1: each harvested tile.
    for (int i = 0; i < c.MissionAt(1)->CountNeed; ++i) p.Gain(wheat.exp);
    // The hen house is bought (and its eggs asked for) at level 1 at most.
    EXPECT_EQ(wheat.levelUnlock, 1);
    EXPECT_EQ(egg.levelUnlock, 1);
    // Mission 2 (feed) pays nothing; mission 3 counts eggs, one collection
    // yields Quantity eggs and pays the egg's experience once.
    const int collections = (c.MissionAt(3)->CountNeed + egg.Quantity - 1) / egg.Quantity;
    for (int i = 0; i < collections; ++i) p.Gain(egg.exp);
    // Mission 4: the bakery's bread row must be open.
    EXPECT_GE(p.level, bread.levelUnlock);
    // Mission 5: every collection from a machine pays a fixed 65 meanwhile.
    for (int i = 0; i < c.MissionAt(5)->CountNeed; ++i) p.Gain(65.0f);
    // Mission 5 is followed by 7: customers must already come.
    EXPECT_GE(p.level, 4);
    // The tutorial customer asks for 2 eggs; one collection must cover it.
    EXPECT_GE(egg.Quantity * collections, 2);
}

TEST(ShippedCatalogue, NewProductsAreAnnouncedWithinTheTable) {
    const Catalogue& c = Shipped();
    for (const ItemProduct& p : c.dataProduct.listProduct) {
        EXPECT_LT(static_cast<size_t>(p.levelUnlock), c.dataLevelUp.size()) << p.name;
    }
    // Product 2's experience is what every machine collection pays.
    EXPECT_GT(c.Product(2)->exp, 0.0f);
}

}  // namespace
