// The interface played with keys only, through the automation interface:
// the heads-up display's focus key, arrows between buttons, Return to
// press, Escape to close; and the farmer who keeps his arrows when
// nothing holds the focus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/scene/Engine.h"
#include "support/PlayedGame.h"
#include "ui/BaseUI.h"

using nlohmann::json;

namespace {

struct KeyFocusTest : PlayedGame {
    void Key(const char* name) {
        Do(json{{"cmd", "key"}, {"key", name}});
        Do(R"({"cmd":"frames","n":2})");
    }
    json Focus() { return State()["focus"]; }
    std::string Focused() {
        const json f = Focus();
        return f["path"].is_null() ? "" : f["path"].get<std::string>();
    }
    json Position() { return State()["player"]["position"]; }
};

TEST_F(KeyFocusTest, TheSettingsAreOpenedSwitchedAndClosedWithKeysOnly) {
    Play();
    Arrive();
    EXPECT_EQ(Focus(), json::parse(R"({"path":null,"ring":false,"scope":null})"));
    // With nothing focused the arrows walk the farmer.
    const json start = Position();
    Key("Right");
    EXPECT_NE(Position(), start);

    Key("Tab");
    json f = Focus();
    EXPECT_EQ(f["scope"], "Canvas");
    EXPECT_EQ(f["ring"], true);
    EXPECT_EQ(f["path"], "Canvas/UIMain/FarmLeft/BtnOrder") << "the first button in layout order";
    // Now the arrows move the focus, and the farmer stands.
    const json standing = Position();
    Key("Right");
    EXPECT_EQ(Focused(), "Canvas/UIMain/FarmRight/BtnZoom");
    Key("Up");
    EXPECT_EQ(Focused(), "Canvas/BtnSetting");
    Key("Up");
    EXPECT_EQ(Focused(), "Canvas/BtnSetting") << "nothing above the gear: the focus stays";
    EXPECT_EQ(Position(), standing);

    Key("Return");
    Wait(0.6);
    f = Focus();
    EXPECT_EQ(f["scope"], "Canvas/UISetting");
    EXPECT_EQ(f["path"], "Canvas/UISetting/Popup/BtnMusic") << "a popup opens on its first button";
    EXPECT_EQ(f["ring"], true);
    Key("Down");
    EXPECT_EQ(Focused(), "Canvas/UISetting/Popup/BtnSound");
    Key("Return");
    EXPECT_EQ(Do(R"({"cmd":"get","key":"Sound"})")["value"], 0) << "the sound switch went off";
    Key("Space");  // a controller's A
    EXPECT_EQ(Do(R"({"cmd":"get","key":"Sound"})")["value"], 1);

    Key("Escape");
    Wait(0.6);
    f = Focus();
    EXPECT_EQ(f["scope"], "Canvas") << "closing the popup gives the display its focus back";
    EXPECT_EQ(f["ring"], true);
    EXPECT_FALSE(f["path"].is_null());
    Key("Escape");
    EXPECT_EQ(Focus()["scope"], nullptr);
    const json before = Position();
    Key("Left");
    EXPECT_NE(Position(), before) << "the arrows walk again";
}

TEST_F(KeyFocusTest, TheOrderBoardIsWorkedWithArrowsAndReturnAndAPointerHidesTheRing) {
    store.SetInt("TotalProduct8", 6);
    store.SetInt("TotalProduct10", 1);
    store.SetInt("LevelCurrent", 5);  // three orders, no level-up from the first one
    Play();
    Arrive();
    const double gold = State()["gold"].get<double>();
    Key("Tab");
    ASSERT_EQ(Focused(), "Canvas/UIMain/FarmLeft/BtnOrder");
    Key("Return");
    Wait(0.6);
    ASSERT_EQ(State()["orders"]["open"], true);
    const std::string first = "CanvasFarm/UIOder/Popup/Cards/Card_0/BtnClaim";
    EXPECT_EQ(Focused(), first);
    // Two columns of cards: down to the third card, right to nothing
    // there, up back to the first; the ✕ is up and to the right.
    Key("Down");
    EXPECT_EQ(Focused(), "CanvasFarm/UIOder/Popup/Cards/Card_2/BtnClaim");
    Key("Right");
    EXPECT_EQ(Focused(), "CanvasFarm/UIOder/Popup/Cards/Card_1/BtnClaim");
    Key("Left");
    EXPECT_EQ(Focused(), first);

    Key("Return");
    json state = State();
    EXPECT_EQ(state["gold"].get<double>(), gold + 85.0);
    EXPECT_EQ(state["orders"]["list"][0]["countdown"], 5);
    // The claimed card is covered by its countdown: within a few frames the
    // focus leaves it for the nearest button that still takes a press.
    Wait(0.2);
    EXPECT_NE(Focused(), first);
    EXPECT_FALSE(Focused().empty());

    // A pointer user sees no ring; the next key shows it again, in place.
    const std::string kept = Focused();
    Do(R"({"cmd":"tap","x":270,"y":940})");
    Do(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(Focus()["ring"], false);
    Key("Down");
    EXPECT_EQ(Focus()["ring"], true);
    EXPECT_EQ(Focused(), kept) << "the first key only shows where the focus is";

    Key("Escape");
    Wait(0.6);
    EXPECT_EQ(State()["orders"]["open"], false);
}

}  // namespace

namespace {

// A popup whose main button answers Space (a controller's A) itself keeps
// that meaning: the same press does not also press the focused button.
TEST_F(KeyFocusTest, SpaceInThePopupsWithTheirOwnSpaceKeyDoesOneThing) {
    // Level 3 with 30 gold, standing in a 200 gold lot until the gold is
    // gone: the gold offer opens.
    store.SetInt("CountPlayGame", 3);
    store.SetInt("LevelCurrent", 3);
    store.SetInt("IdMissionCurrent", 5);
    store.SetText("Gold", "30");
    Play(4);
    Arrive();
    const json lot = Facility("Field_Wheat_2", "lot");
    ASSERT_FALSE(lot.empty());
    Do({{"cmd", "walk_to"}, {"x", lot["position"][0]}, {"z", lot["position"][2]}, {"timeout", 30}});
    Wait(1.5);
    ASSERT_EQ(Focus()["scope"], "CanvasFarmPopup/UIRewardGold");

    Key("Down");  // shows the ring on the first button
    EXPECT_EQ(Focused(), "CanvasFarmPopup/UIRewardGold/Popup/BtnAds");
    Key("Up");  // the ✕ on the top-right corner
    ASSERT_EQ(Focused(), "CanvasFarmPopup/UIRewardGold/Popup/BtnClose");
    Key("Space");
    EXPECT_EQ(State()["ad"]["showing"], true) << "Space asks for the offer's video";
    EXPECT_EQ(Focus()["ring"], false) << "the video takes the keys";
    // The close button was not pressed as well: the offer waits under the video.
    tb::GameObject* farmPopups = automation->game().engine().scenes().Find("CanvasFarmPopup");
    tb::GameObject* offer = farmPopups ? farmPopups->Find("UIRewardGold") : nullptr;
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->GetComponent<BaseUI>()->IsShown());
}

}  // namespace
