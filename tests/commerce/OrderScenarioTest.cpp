// A player who has not claimed an order yet opens the order board from the
// HUD, claims the first order with the eggs and bread it asks for, and finds
// gold, stock and the saved flag as the game left them, also after a
// restart; walking up to the board on the farm opens it too, and walking
// away closes it.
#include "support/PlayedGame.h"

namespace {

using json = nlohmann::json;

struct OrderScenario : PlayedGame {
    json Orders() { return State()["orders"]; }
    json Get(const std::string& key) { return Do({{"cmd", "get"}, {"key", key}}); }
    void Click(const std::string& path) { Do({{"cmd", "click"}, {"path", path}}); }
};

TEST_F(OrderScenario, TheFirstOrderIsClaimedFromTheHudsOrdersButton) {
    store.SetInt("TotalProduct8", 6);
    store.SetInt("TotalProduct10", 1);
    // Level 5 (3 orders; 180 experience to the next level), so the claim's
    // 63 experience bring no level-up popup over the board.
    store.SetInt("LevelCurrent", 5);
    Play();
    Arrive();
    const double gold = State()["gold"].get<double>();
    EXPECT_EQ(Orders()["open"], false);

    Click("Canvas/UIMain/FarmLeft/BtnOrder");
    Wait(0.6);
    json orders = Orders();
    EXPECT_EQ(orders["open"], true);
    ASSERT_EQ(orders["list"].size(), 3u);
    const json& first = orders["list"][0];
    EXPECT_EQ(first["exp"], 63);
    EXPECT_EQ(first["gold"], 85);
    EXPECT_EQ(first["ready"], true);
    EXPECT_EQ(first["lines"], json::parse(R"([{"id":8,"need":6,"have":6},{"id":10,"need":1,"have":1}])"));

    Click("CanvasFarm/UIOder/Popup/Cards/Card_0/BtnClaim");
    Wait(0.1);
    json state = State();
    EXPECT_EQ(state["gold"].get<double>(), gold + 85.0);
    EXPECT_EQ(state["exp"], 63);
    EXPECT_EQ(state["stock"]["8"], 0);
    EXPECT_EQ(state["stock"]["10"], 0);
    EXPECT_EQ(state["orders"]["list"][0]["countdown"], 5);
    EXPECT_EQ(state["orders"]["list"][0]["ready"], false);
    EXPECT_EQ(Get("FirstOder")["value"], 1);
    EXPECT_EQ(Get("TotalProduct8")["value"], 0);
    // The card is covered while it counts: its claim button takes no press.
    const json refused =
        Execute(json{{"cmd", "click"}, {"path", "CanvasFarm/UIOder/Popup/Cards/Card_0/BtnClaim"}});
    EXPECT_FALSE(refused.value("ok", true));
    EXPECT_NE(refused.value("error", "").find("covered by 'CanvasFarm/UIOder/Popup/Cards/Card_0/NextOder"),
              std::string::npos)
        << refused.dump();
    Wait(5.0);
    EXPECT_EQ(Orders()["list"][0]["countdown"], 0);

    Click("CanvasFarm/UIOder/Popup/BtnClose");
    Wait(0.6);
    EXPECT_EQ(Orders()["open"], false);

    Do(json{{"cmd", "restart"}});
    Arrive();
    EXPECT_EQ(Get("FirstOder")["value"], 1);
    const json after = State();
    EXPECT_EQ(after["gold"].get<double>(), gold + 85.0);
    EXPECT_EQ(after["stock"]["8"], 0);
    EXPECT_EQ(after["orders"]["list"][0]["countdown"], 0);
    EXPECT_NE(Orders()["list"][0]["exp"], 63);
}

TEST_F(OrderScenario, WalkingUpToTheBoardOpensItAndWalkingAwayClosesIt) {
    Play();
    Arrive();
    // The board stands at (-4, -7.2) facing -Z; its zone lies 1.4 m before it.
    Do(json{{"cmd", "walk_to"}, {"x", -4.0}, {"z", -8.6}});
    Wait(0.6);
    EXPECT_EQ(Orders()["open"], true);
    Do(json{{"cmd", "walk_to"}, {"x", -4.0}, {"z", -12.0}});
    Wait(0.6);
    EXPECT_EQ(Orders()["open"], false);
}

}  // namespace
