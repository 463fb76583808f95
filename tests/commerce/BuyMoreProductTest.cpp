// The restock offer in the running game: its price, the gem button that
// charges the price it shows (and only when the balance covers it), the
// video button, the facility's retry action, and a newer offer replacing
// the one shown. The popup's buttons are pressed through the automation's
// `click`, as a finger would.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "commerce/UIBuyMoreProduct.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/data/ItemProduct.h"
#include "support/PlayedGame.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"
#include "platform/ui/Text.h"

using json = nlohmann::json;
using Observer::EventDispatcher;
using Observer::EventID;

namespace {

constexpr const char* kPopup = "CanvasFarmPopup/UIBuyMoreProduct/Popup";

struct PriceCase {
    float exp;
    int quantity;
    int count;
    int gems;
};

TEST(RestockPrice, IsTheWholeExperiencePerUnitOfYieldTimesTheCountFromOneToTenThousand) {
    const std::vector<PriceCase> cases = {
        {12.0f, 5, 4, 8},            // 12 / 5 = 2, x 4
        {3.0f, 5, 1, 1},             // 3 / 5 = 0: the floor of 1
        {3.0f, 5, 400, 1},           // whatever the count
        {6.9f, 3, 3, 6},             // the experience is cut to 6 first
        {2.0f, 1, 1, 2},             // 2 is the first price above the floor
        {10.0f, 0, 3, 1},            // no yield: 0, then the floor
        {30.0f, 1, 500, 10000},      // capped
        {30.0f, 1, 2000000000, 10000},  // no overflow past the cap
    };
    for (const PriceCase& c : cases) {
        ItemProduct p;
        p.exp = c.exp;
        p.Quantity = c.quantity;
        SCOPED_TRACE(testing::Message() << c.exp << " exp, yield " << c.quantity << ", x" << c.count);
        EXPECT_EQ(UIBuyMoreProduct::GemNeedFor(p, c.count), c.gems);
    }
}

struct RestockGame : PlayedGame {
    int retries = 0;
    void StartFarm() {
        store.SetInt("LevelCurrent", 3);
        store.SetInt("IdMissionCurrent", 5);
        Play();
        Do(R"({"cmd":"ads","policy":"close"})");
        Arrive();
        ASSERT_NE(Offer(), nullptr);
    }
    UIBuyMoreProduct* Offer() { return automation->game().engine().scenes().FindObjectOfType<UIBuyMoreProduct>(); }
    bool Shown() { return Offer()->popup->IsShown(); }
    // A facility short of `count` units of `id`; with a retry when `retry`.
    void Ask(int id, int count, bool retry) {
        MessageBuyMoreProduct m;
        m.idProduct = id;
        m.count = count;
        if (retry) m.actionBuyComplete = [this] { ++retries; };
        EventDispatcher::Instance().PostEvent<EventID::OnBuyMoreProduct>(m);
        Wait(0.6);  // the popup fades in
    }
    // The text a `ui` listing shows at that path.
    std::string UiText(const std::string& path) {
        const json listing = Do(R"({"cmd":"ui"})");
        for (const json& e : listing["elements"])
            if (e["path"] == path) return e["text"];
        return "(not listed)";
    }
    void Click(const std::string& path) { Do(json{{"cmd", "click"}, {"path", path}}); }
    int Stock(int id) { return PlayerPrefSave::GetTotalProduct(id); }
    std::string Notice() { return NotiManager::instance->txtDes->text; }
    static std::string Text(int id) { return LanguageManager::instance->GetValueLanguage(id); }
};

struct GemCase {
    const char* name;
    int product;  // catalogue id
    int count;
    int gems;     // balance before
    int price;    // shown and charged
    bool bought;
};

TEST_F(RestockGame, TheGemButtonChargesTheShownPriceWhenTheBalanceCoversItAndOnlyThen) {
    // Egg: 6 exp over a yield of 3, 2 gems a unit. Cheese: 14 exp, yield 1.
    const std::vector<GemCase> cases = {
        {"covers a small price", 8, 2, 5, 4, true},
        {"exactly the price", 8, 6, 12, 12, true},
        {"covers a large price", 12, 2, 40, 28, true},
        {"ten gems, price above", 12, 2, 10, 28, false},
        {"short", 8, 6, 11, 12, false},
    };
    StartFarm();
    for (const GemCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefSave::SetGem(double(c.gems));
        const int before = Stock(c.product);
        retries = 0;
        Ask(c.product, c.count, true);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(UiText(std::string(kPopup) + "/BtnGem/Label"), std::to_string(c.price));
        EXPECT_EQ(UiText(std::string(kPopup) + "/Picture/Count/Text"), "+" + std::to_string(c.count));
        Click(std::string(kPopup) + "/BtnGem");
        EXPECT_FALSE(Shown()) << "the popup closes either way";
        EXPECT_EQ(PlayerPrefSave::Gem(), double(c.bought ? c.gems - c.price : c.gems));
        EXPECT_EQ(Stock(c.product), before + (c.bought ? c.count : 0));
        EXPECT_EQ(retries, c.bought ? 1 : 0);
        if (!c.bought) {
            EXPECT_EQ(Notice(), Text(LanguageId::NotEnoughGems));
        }
        Wait(0.6);
    }
}

TEST_F(RestockGame, AWatchedVideoDeliversAndRetriesAndAnotherOutcomeChangesNothing) {
    StartFarm();
    PlayerPrefSave::SetGem(0.0);
    struct VideoCase {
        const char* policy;
        bool delivered;
    };
    for (const VideoCase& c : {VideoCase{"watch", true}, VideoCase{"close", false}, VideoCase{"fail", false}}) {
        SCOPED_TRACE(c.policy);
        retries = 0;
        const int before = Stock(1);
        Ask(1, 3, true);
        Do(json{{"cmd", "ads"}, {"policy", c.policy}});
        Click(std::string(kPopup) + "/BtnAds");
        EXPECT_FALSE(Shown()) << "the popup closes at once";
        WaitOutVideo();
        Wait(1.0);
        EXPECT_EQ(Stock(1), before + (c.delivered ? 3 : 0));
        EXPECT_EQ(retries, c.delivered ? 1 : 0);
        EXPECT_EQ(PlayerPrefSave::Gem(), 0.0);
    }
}

TEST_F(RestockGame, ANewerOfferReplacesTheShownOneAndAnOfferWithoutRetryOnlyStocksUp) {
    StartFarm();
    PlayerPrefSave::SetGem(100.0);
    Ask(8, 6, true);
    Ask(12, 1, false);  // a machine's offer: no retry
    EXPECT_EQ(UiText(std::string(kPopup) + "/BtnGem/Label"), "14");
    const int eggs = Stock(8), cheese = Stock(12);
    Click(std::string(kPopup) + "/BtnGem");
    EXPECT_EQ(Stock(12), cheese + 1);
    EXPECT_EQ(Stock(8), eggs);
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(PlayerPrefSave::Gem(), 86.0);
}

}  // namespace
