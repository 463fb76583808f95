// A player's harvest of the apple tree through the automation interface:
// a save with the tree bought and ripe, a walk to it, the harvest button,
// taps until it is bare and one more, then the stock, the experience and
// the tree's saved keys as the game left them.
#include <nlohmann/json.hpp>

#include "core/PlayerPrefSave.h"
#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

constexpr int kApple = 5;

struct TreeScenarioTest : PlayedGame {};

TEST_F(TreeScenarioTest, WalkingToTheRipeAppleTreeAndTappingItEmptyFillsTheStock) {
    store.SetInt("IdMissionCurrent", 2);
    store.SetInt("LevelCurrent", 8);
    store.SetInt("UnlockItemTree_Apple", 1);
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();

    json tree = Facility("AppleTree", "tree");
    ASSERT_EQ(tree["status"], "growing") << "a tree never saved starts growing";
    EXPECT_EQ(tree["fruits"], 0);
    const float x = tree["position"][0].get<float>(), z = tree["position"][2].get<float>();
    const std::string statusKey = PositionKey("statusTree", x, z);
    const std::string timeKey = PositionKey("timeGrow", x, z);
    EXPECT_EQ(Do({{"cmd", "get"}, {"key", statusKey}})["value"], "growing");

    // The save of a tree left ripe in an earlier run.
    Do({{"cmd", "set"}, {"key", statusKey}, {"kind", "text"}, {"value", "havest"}});
    Do(R"({"cmd":"restart"})");
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    tree = Facility("AppleTree", "tree");
    ASSERT_EQ(tree["status"], "havest");
    EXPECT_EQ(tree["fruits"], 5);
    EXPECT_EQ(tree["harvesting"], false);
    const json before = State();
    const int stock = before["stock"][std::to_string(kApple)].get<int>();
    const double exp = before["exp"].get<double>();

    // In front of the trunk (the camera's side), inside the zone.
    Do({{"cmd", "walk_to"}, {"x", x}, {"z", z - 1.2f}, {"timeout", 40}});
    EXPECT_EQ(State()["actions"], json::array({"HarvestTree"}));
    Do(R"({"cmd":"press","action":"HarvestTree"})");
    Do(R"({"cmd":"frames","n":30})");
    // The hint is on screen while the tree is shaken by hand.
    bool hint = false;
    const json ui = Do(R"({"cmd":"ui"})");
    for (const json& e : ui["elements"])
        if (e["path"] == "CanvasFarmPopup/UITree/Popup/Text") hint = true;
    EXPECT_TRUE(hint);
    EXPECT_EQ(Facility("AppleTree", "tree")["harvesting"], true);

    for (int i = 0; i < 6; ++i) {
        Wait(0.55);
        Do(R"({"cmd":"tap","x":270,"y":300})");
    }
    const json after = State();
    EXPECT_EQ(after["stock"][std::to_string(kApple)].get<int>(), stock + 5);
    EXPECT_DOUBLE_EQ(after["exp"].get<double>(), exp + catalogue.Product(kApple)->exp);
    tree = Facility("AppleTree", "tree");
    EXPECT_EQ(tree["status"], "growing");
    EXPECT_EQ(tree["harvesting"], false);
    EXPECT_EQ(tree["fruits"], 0);
    EXPECT_EQ(after["actions"], json::array({"ReduceTimeFruitGem", "ReduceTimeFruitAds"}));
    EXPECT_EQ(Do({{"cmd", "get"}, {"key", statusKey}})["value"], "growing");
    Wait(2.0);
    const json saved = Do({{"cmd", "get"}, {"key", timeKey}});
    EXPECT_EQ(saved["kind"], "float");
    EXPECT_NEAR(saved["value"].get<double>(), catalogue.Product(kApple)->timeProduce - 2.0, 1.01);
    EXPECT_EQ(Do({{"cmd", "get"}, {"key", "TotalProduct5"}})["value"], stock + 5);
}

}  // namespace
