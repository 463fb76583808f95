// The gold offer as a player meets it: gold runs out on a lot, the offer
// opens with 250 gold per level, a watched video pays it and the lot goes
// on being paid; leaving the lot closes the offer, and a video broken off
// pays nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

constexpr const char* kWatch = "CanvasFarmPopup/UIRewardGold/Popup/BtnAds";
constexpr const char* kAmount = "CanvasFarmPopup/UIRewardGold/Popup/Picture/Gold/Text";

struct GoldOffer : PlayedGame {
    json Lot(const std::string& name) { return Facility(name, "lot"); }
    // The element at a path as the interface draws it now, or null.
    json Element(const std::string& path) {
        const json ui = Do(R"({"cmd":"ui"})");
        for (const json& e : ui["elements"])
            if (e["path"] == path) return e;
        return nullptr;
    }
    void WalkTo(double x, double z) { Do({{"cmd", "walk_to"}, {"x", x}, {"z", z}, {"timeout", 30}}); }
    // On a save at level 3 with 30 gold, stands in the second wheat lot
    // (200 gold, level 2) until the gold is gone.
    void RunOutOfGoldOnALot() {
        store.SetInt("CountPlayGame", 3);
        store.SetInt("LevelCurrent", 3);
        store.SetInt("IdMissionCurrent", 5);
        store.SetText("Gold", "30");
        Play(4);
        Arrive();
        const json lot = Lot("Field_Wheat_2");
        WalkTo(lot["position"][0].get<double>(), lot["position"][2].get<double>());
        Wait(1.5);
    }
};

}  // namespace

TEST_F(GoldOffer, AWatchedVideoPaysTheOfferAndTheLotGoesOnBeingPaid) {
    RunOutOfGoldOnALot();
    EXPECT_EQ(State()["gold"], 0);
    EXPECT_EQ(Lot("Field_Wheat_2")["price"], 170);
    const json amount = Element(kAmount);
    ASSERT_FALSE(amount.is_null()) << "the offer is open";
    EXPECT_EQ(amount["text"], "750");

    Do({{"cmd", "click"}, {"path", kWatch}});
    for (int i = 0; i < 30 && State()["ad"]["showing"] == false; ++i) Wait(0.2);
    WaitOutVideo();
    Wait(1.0);
    EXPECT_TRUE(Element(kWatch).is_null()) << "the offer closes once paid";
    // 750 arrived; the lot's remaining 170 was taken from it meanwhile.
    for (int i = 0; i < 20 && Lot("Field_Wheat_2")["unlocked"] == false; ++i) Wait(0.5);
    EXPECT_EQ(Lot("Field_Wheat_2")["unlocked"], true);
    EXPECT_EQ(State()["gold"], 580);
}

TEST_F(GoldOffer, LeavingTheLotClosesTheOfferAndABrokenOffVideoPaysNothing) {
    RunOutOfGoldOnALot();
    ASSERT_FALSE(Element(kWatch).is_null());

    Do(R"({"cmd":"ads","policy":"close"})");
    Do({{"cmd", "click"}, {"path", kWatch}});
    for (int i = 0; i < 30 && State()["ad"]["showing"] == false; ++i) Wait(0.2);
    WaitOutVideo();
    Wait(0.5);
    EXPECT_EQ(State()["gold"], 0);
    EXPECT_FALSE(Element(kWatch).is_null()) << "still on offer";

    WalkTo(0.0, -5.5);
    Wait(1.0);
    EXPECT_TRUE(Element(kWatch).is_null()) << "leaving the lot closes the offer";
    EXPECT_EQ(Lot("Field_Wheat_2")["price"], 170) << "the remaining price is kept";
}
