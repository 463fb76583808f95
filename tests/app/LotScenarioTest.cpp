// Buying the hen house lot as a player does: on a save at the hen house
// mission with enough gold, walk into the lot by its sign, stand there
// while the coins fly, and find the pen built, the lot's keys saved and
// the mission counted.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

struct LotScenario : PlayedGame {
    json Lot(const std::string& name) { return Facility(name, "lot"); }
    // The object at a path from its scene root.
    json Object(const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        const json objects = Do(json{{"cmd", "objects"}, {"name", name}});
        for (const json& o : objects["objects"])
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no object " << path;
        return json::object();
    }
    json Get(const std::string& key) { return Do(json{{"cmd", "get"}, {"key", key}}); }
};

constexpr const char* kPen = "Farm/Lots/HenHouse/Pen_Hen";
constexpr const char* kSign = "Farm/Lots/HenHouse/Lock";

}  // namespace

TEST_F(LotScenario, PayingTheHenHouseBuildsThePenAndCountsTheMission) {
    store.SetText("Gold", "1000");
    store.SetInt("IdMissionCurrent", 2);
    store.SetInt("CountPlayGame", 3);
    Play(8);
    Arrive();

    const json lot = Lot("HenHouse");
    EXPECT_EQ(lot["unlocked"], false);
    EXPECT_EQ(lot["levelUnlock"], 1);
    EXPECT_EQ(lot["price"], 150);
    EXPECT_EQ(Object(kPen)["active"], false);
    EXPECT_EQ(State()["missionProgress"]["count"], 0);

    // Stand on the plot just behind the sign, clear of where the fence will go.
    const json centre = lot["position"];
    const json sign = Object(kSign)["position"];
    const double x = centre[0].get<double>();
    const double z = centre[2].get<double>() + 0.8 * (sign[2].get<double>() - centre[2].get<double>());
    Do({{"cmd", "walk_to"}, {"x", x}, {"z", z}, {"timeout", 30}});

    // 150 gold: 2 slices of 50, 8 of 5 and 10 of 1, one every 100 ms.
    Wait(2.5);
    const json paid = Lot("HenHouse");
    EXPECT_EQ(paid["unlocked"], true);
    EXPECT_LT(paid["price"].get<double>(), 1.0);
    EXPECT_EQ(State()["gold"], 850);
    EXPECT_EQ(Get("UnlockItemHenHouse")["present"], true);
    EXPECT_LT(std::stod(Get("priceHenHouse")["value"].dump()), 1.0);
    EXPECT_EQ(Object(kPen)["active"], true);
    EXPECT_EQ(Object(kSign)["active"], false);
    EXPECT_EQ(State()["missionProgress"]["id"], 2);
    EXPECT_EQ(State()["missionProgress"]["count"], 1);

    // Staying on takes nothing more, and a restart keeps the pen.
    Wait(1.0);
    EXPECT_EQ(State()["gold"], 850);
    Do(R"({"cmd":"restart"})");
    Arrive();
    EXPECT_EQ(Lot("HenHouse")["unlocked"], true);
    EXPECT_EQ(Object(kPen)["active"], true);
}

// The lots' signs are labels of world points: made while the farm is being
// built, they must still land on the farm's own canvas, under its panels
// (the mission card), and never on the HUD's canvas drawn over them.
TEST_F(LotScenario, SignsAreDrawnUnderTheFarmsPanels) {
    Play(8);
    Arrive();
    const json labels = Do(R"({"cmd":"objects","name":"FxText"})")["objects"];
    ASSERT_FALSE(labels.empty()) << "a new farm shows the next lot's level sign";
    for (const json& o : labels) {
        const std::string path = o["path"];
        EXPECT_EQ(path.rfind("CanvasFarm/WorldLabels/", 0), 0u) << path;
    }
}

// A player who pays standing in the middle of the plot must not be shut in
// by the pen's fence: the farmer is put in front of the plot and walks on.
TEST_F(LotScenario, AFarmerStandingInTheMiddleIsNotShutInByTheNewFence) {
    store.SetText("Gold", "1000");
    store.SetInt("IdMissionCurrent", 2);
    store.SetInt("CountPlayGame", 3);
    Play(8);
    Arrive();
    const json centre = Lot("HenHouse")["position"];
    Do({{"cmd", "walk_to"}, {"x", centre[0]}, {"z", centre[2]}, {"timeout", 30}});
    Wait(2.5);
    ASSERT_EQ(Lot("HenHouse")["unlocked"], true);
    const json at = State()["player"]["position"];
    // Out past the plot's front edge (the hen house plot is 5 m deep), on the sign's side.
    const json sign = Object(kSign)["position"];
    const double out = at[2].get<double>() - centre[2].get<double>();
    EXPECT_GT(std::fabs(out), 2.5) << "still on the plot: " << at.dump();
    EXPECT_GT(out * (sign[2].get<double>() - centre[2].get<double>()), 0.0) << "not on the sign's side: " << at.dump();
    // And it walks away freely, to the farm's middle.
    const json r = Execute(json{{"cmd", "walk_to"}, {"x", 0.0}, {"z", 4.0}, {"timeout", 20}});
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
}
