// The gem rewards as a player meets them, through the automation interface:
// the free gem page's claim after six rewarded videos counted game-wide,
// the gem shop in a game without a store, and the map chest's gem offer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Text.h"
#include "support/PlayedGame.h"
#include "ui/NotiManager.h"

using nlohmann::json;

namespace {

// Each test writes a save, starts the game from it and then acts through automation commands,
// naming interface elements by these paths. Results come back from the state reply, the list of
// interface elements and the saved keys; only the notice line is read straight from its manager.
// Start has to run first, and the waits between clicks give pages, videos and the wheel the
// simulated time they need.
constexpr const char* kShop = "Canvas/UIMain/FarmLeft/BtnShop";
constexpr const char* kToFree = "Canvas/UIGemShop/Popup/Tabs/BtnTab";
constexpr const char* kProgress = "Canvas/UIFreeGemShop/Popup/Progress";
constexpr const char* kWatch = "Canvas/UIFreeGemShop/Popup/BtnWatch";
constexpr const char* kClaim = "Canvas/UIFreeGemShop/Popup/BtnClaim";
constexpr const char* kFreeClose = "Canvas/UIFreeGemShop/Popup/BtnClose";
constexpr const char* kWait = "Canvas/UIGemShop/Popup/PanelWait";
constexpr const char* kChestVideo = "CanvasFarmPopup/UIRewardGem/Popup/BtnAds";

struct GemRewards : PlayedGame {
    // The keys go into the store before Play, so the game already finds them when it loads. The
    // videos argument sets the game-wide count that the free gem claim depends on.
    void Start(int level, int videos) {
        store.SetInt("CountPlayGame", 3);
        store.SetInt("LevelCurrent", level);
        store.SetInt("IdMissionCurrent", 9);
        store.SetInt("Language", 0);
        store.SetInt("AllAdCount", videos);
        Play(6);
        Arrive();
    }
    json Element(const std::string& path) {
        // Kept in a named variable because the loop below refers into it; looping over a member of
        // the temporary reply would leave a dangling reference.
        const json ui = Do(R"({"cmd":"ui"})");
        for (const json& e : ui["elements"])
            if (e["path"] == path) return e;
        // A JSON null stands for an element that is not listed. Asking it for "text" gives null
        // again, so a comparison fails without throwing.
        return nullptr;
    }
    // The notice line's text now.
    std::string Notice() {
        const NotiManager* noti = NotiManager::instance;
        const tb::Text* text = noti ? noti->txtDes.Get() : nullptr;
        // Empty when there is no manager or no text element, so a comparison with the expected
        // notice fails instead of crashing.
        return text ? text->text : std::string();
    }
    // This really clicks, and reports whether the click was accepted. A true result means the
    // button's action has been set off, which is why the tests compare gems right after it.
    bool Clickable(const std::string& path) { return Execute(json{{"cmd", "click"}, {"path", path}})["ok"] == true; }
    void Click(const std::string& path) { Do({{"cmd", "click"}, {"path", path}}); }
    double Gems() { return State()["gem"].get<double>(); }
    void OpenFreeGems() {
        Click(kShop);
        Wait(1.0);
        Click(kToFree);
        Wait(0.5);
    }
    // A rewarded video asked for: waits for it to come and play through.
    void WatchVideo() {
        // Allows up to 4 seconds for a video that is still loading. If none appears, the assertion
        // below ends only this helper, and the calling test runs on with the failure recorded.
        for (int i = 0; i < 40 && State()["ad"]["showing"] == false; ++i) Wait(0.1);
        ASSERT_EQ(State()["ad"]["kind"], "reward");
        WaitOutVideo();
        Wait(1.0);  // the next video loads once this one has closed
    }
    std::string Progress(int n) { return std::to_string(n) + " / 6"; }
};

}  // namespace

TEST_F(GemRewards, TheSixthVideoAnywhereInTheGameOpensTheHundredGemClaim) {
    Start(3, 5);
    // The sixth video is watched for a wheel spin, not in the shop.
    Click("Canvas/UIMain/FarmLeft/BtnWheel");
    Wait(1.0);
    Click("Canvas/UIFortuneWheel/Popup/Buttons/BtnSpin");
    WatchVideo();
    // Up to 6 seconds, enough for the 4-second turn; the close button takes no click while the
    // wheel is turning.
    for (int i = 0; i < 60 && State()["wheel"]["spinning"] == true; ++i) Wait(0.1);
    Click("Canvas/UIFortuneWheel/Popup/BtnClose");
    Wait(1.0);
    EXPECT_EQ(State()["freeGemShop"]["videos"], 6);

    OpenFreeGems();
    EXPECT_EQ(Element(kProgress)["text"], Progress(6));
    // Read only now, since the wheel spin may itself have paid gems.
    const double before = Gems();
    ASSERT_TRUE(Clickable(kClaim));
    EXPECT_EQ(Gems(), before + 100);
    EXPECT_EQ(Do(R"({"cmd":"get","key":"AllAdCount"})")["value"], 0);
    EXPECT_EQ(Element(kProgress)["text"], Progress(0));
    EXPECT_FALSE(Clickable(kClaim)) << "once paid the claim is off";
    // The refused second click has not paid again.
    EXPECT_EQ(Gems(), before + 100);

    // More than six counted still shows six, and pays the claim once.
    Do(R"({"cmd":"set","key":"AllAdCount","kind":"int","value":9})");
    // The count was changed behind the open page, so the page is reopened before its progress is
    // read.
    Click(kFreeClose);
    Wait(1.0);
    OpenFreeGems();
    EXPECT_EQ(Element(kProgress)["text"], Progress(6));
    ASSERT_TRUE(Clickable(kClaim));
    // A count of 9 pays the same 100 as a count of 6: two claims make 200.
    EXPECT_EQ(Gems(), before + 200);
    EXPECT_FALSE(Clickable(kClaim));
}

TEST_F(GemRewards, EachVideoOfTheFreeGemPagePaysTenAndTheSixthOpensTheClaim) {
    Start(3, 4);
    OpenFreeGems();
    EXPECT_EQ(Element(kProgress)["text"], Progress(4));
    EXPECT_FALSE(Clickable(kClaim));
    const double before = Gems();
    Click(kWatch);
    WatchVideo();
    EXPECT_EQ(Gems(), before + 10);
    EXPECT_EQ(Element(kProgress)["text"], Progress(5));
    EXPECT_FALSE(Clickable(kClaim));

    Click(kWatch);
    WatchVideo();
    EXPECT_EQ(Gems(), before + 20);
    EXPECT_EQ(Element(kProgress)["text"], Progress(6)) << "right after the sixth, without reopening";
    EXPECT_TRUE(Clickable(kClaim));
    // Two videos at 10 each and the claim of 100, which the accepted click above has already paid.
    EXPECT_EQ(Gems(), before + 120);

    // A video broken off pays nothing and counts nothing.
    Do(R"({"cmd":"ads","policy":"close"})");
    Click(kWatch);
    // A video broken off still shows as a reward video first, so the same helper serves. The claim
    // has just put the count back to 0, so any counted video would show below.
    WatchVideo();
    EXPECT_EQ(Gems(), before + 120);
    EXPECT_EQ(State()["freeGemShop"]["videos"], 0);
    EXPECT_EQ(Element(kProgress)["text"], Progress(0));
}

TEST_F(GemRewards, WithoutAStoreAPurchaseClosesItsWaitAtOnceAndGrantsNothing) {
    Start(3, 0);
    Click(kShop);
    Wait(1.0);
    const char* prices[] = {"$1.99", "$3.99", "$6.99", "$9.99"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Element("Canvas/UIGemShop/Popup/Packs/Pack" + std::to_string(i) + "/BtnBuy/Price")["text"], prices[i]);
    const double before = Gems();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Click("Canvas/UIGemShop/Popup/Packs/Pack" + std::to_string(i) + "/BtnBuy");
        // Checked with no wait after the click, so the overlay has to be gone by the time the
        // click is answered.
        EXPECT_TRUE(Element(kWait).is_null()) << "the waiting overlay is gone";
        EXPECT_EQ(Notice(), "The store is not available in this game.");
        Wait(0.5);
    }
    // Time for a late grant to show up before the gems are compared.
    Wait(3.0);
    EXPECT_EQ(Gems(), before);
    EXPECT_TRUE(Clickable("Canvas/UIGemShop/Popup/BtnClose")) << "nothing covers the page";
}

TEST_F(GemRewards, TheChestOffersTwentyGemsForAVideoAndGoesAwayForTwoMinutes) {
    // At level 5 with no wait saved, the chest is out from the start.
    Start(5, 0);
    json chest = Facility("Chest", "chest");
    ASSERT_EQ(chest["out"], true);
    const double before = Gems();
    Do(R"({"cmd":"key","key":"Space"})");
    Wait(1.0);
    EXPECT_EQ(State()["ad"]["showing"], false) << "Space does nothing while the offer is hidden";

    // Entries 0 and 2 are the ground coordinates; the height between them is not needed for
    // walking.
    const double x = chest["position"][0].get<double>(), z = chest["position"][2].get<double>();
    Do({{"cmd", "walk_to"}, {"x", x}, {"z", z + 0.5}, {"timeout", 30}});
    Wait(1.0);
    EXPECT_EQ(Facility("Chest", "chest")["open"], true);
    ASSERT_FALSE(Element(kChestVideo).is_null()) << "the offer is open";
    // The same key that did nothing before now starts the video, as the offer is open.
    Do(R"({"cmd":"key","key":"Space"})");
    WatchVideo();
    EXPECT_EQ(Gems(), before + 20);
    EXPECT_TRUE(Element(kChestVideo).is_null()) << "the offer closes once paid";
    chest = Facility("Chest", "chest");
    EXPECT_EQ(chest["out"], false);
    // The wait starts at 120 when the chest goes away, and WatchVideo lets about a second pass
    // after the video closes; 118 leaves room for one more tick.
    EXPECT_GE(chest["time"].get<double>(), 118.0);
    Wait(3.0);
    const float saved = Do(R"({"cmd":"get","key":"ChestTime"})")["value"].get<float>();
    // About four seconds have gone since the payment, so the value saved at each tick should be
    // near 116; the bounds allow a second either way.
    EXPECT_LE(saved, 117.0f);
    EXPECT_GE(saved, 115.0f);
}
