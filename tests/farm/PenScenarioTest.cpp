// The hen house played as a player does, through the automation interface:
// on a save at the hen house mission, buy the lot if it is still locked,
// walk up to the pen, feed the hens the wheat in stock, wait the tutorial's
// two seconds, collect the eggs, and find the stock, the missions and the
// pen's saved keys as the game left them.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

struct PenScenario : PlayedGame {
    json Object(const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        const json objects = Do(json{{"cmd", "objects"}, {"name", name}});
        for (const json& o : objects["objects"])
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no object " << path;
        return json::object();
    }
    json Get(const std::string& key) { return Do(json{{"cmd", "get"}, {"key", key}}); }
    void WalkTo(double x, double z) { Do({{"cmd", "walk_to"}, {"x", x}, {"z", z}, {"timeout", 30}}); }
    void Press(const char* action) { Do({{"cmd", "press"}, {"action", action}}); }
};

// A saved position key: the key, then X and Z of the world position.
std::string PositionKey(const std::string& key, const json& position) {
    auto text = [](double v) {
        std::string s = std::to_string(std::round(v * 1000.0) / 1000.0);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s == "-0" ? std::string("0") : s;
    };
    return key + text(position[0].get<double>()) + text(position[2].get<double>());
}

}  // namespace

TEST_F(PenScenario, AtTheHenHouseMissionTheHensAreFedAndTheirEggsCollected) {
    store.SetText("Gold", "1000");
    store.SetInt("IdMissionCurrent", 2);
    store.SetInt("CountPlayGame", 3);
    store.SetInt("TotalProduct0", 3);
    Play(8);
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();

    // The lot first, when it is still locked: stand on its plot behind the sign.
    const json lot = Facility("HenHouse", "lot");
    const json centre = lot["position"];
    const json sign = Object("Farm/Lots/HenHouse/Lock")["position"];
    const double frontX = sign[0].get<double>() - centre[0].get<double>();
    const double frontZ = sign[2].get<double>() - centre[2].get<double>();
    if (!lot["unlocked"].get<bool>()) {
        WalkTo(centre[0].get<double>() + 0.8 * frontX, centre[2].get<double>() + 0.8 * frontZ);
        Wait(3.0);
        ASSERT_EQ(Facility("HenHouse", "lot")["unlocked"], true);
    }
    EXPECT_EQ(State()["missionProgress"]["count"], 1);

    const json pen = Facility("Pen_Hen", "pen");
    EXPECT_EQ(pen["status"], "hungry");
    EXPECT_EQ(pen["food"], 0);
    EXPECT_EQ(pen["foodNeed"], 3);
    EXPECT_EQ(pen["product"], 8);
    EXPECT_EQ(pen["pieces"], 0);
    // Just outside the front fence (the sign's side, 2 m from the middle), inside the pen's zone.
    WalkTo(pen["position"][0].get<double>(), pen["position"][2].get<double>() + std::copysign(2.5, frontZ));
    Wait(0.5);
    ASSERT_EQ(State()["actions"], json::array({"AnimalEat"}));
    Press("AnimalEat");

    json state = State();
    EXPECT_EQ(state["stock"]["0"], 0);
    EXPECT_EQ(state["mission"], 3) << "the lot and the feeding complete the hen house mission";
    EXPECT_EQ(Facility("Pen_Hen", "pen")["status"], "grow");
    EXPECT_EQ(Get(PositionKey("statusAnimal", pen["position"]))["value"], "grow");

    Wait(2.5);
    const json ready = Facility("Pen_Hen", "pen");
    EXPECT_EQ(ready["status"], "harvest");
    EXPECT_EQ(ready["pieces"], 3);
    ASSERT_EQ(State()["actions"], json::array({"AnimalHarvest"}));
    Press("AnimalHarvest");
    Wait(1.0);

    state = State();
    EXPECT_EQ(state["stock"]["8"], 3);
    EXPECT_EQ(state["mission"], 4) << "three eggs complete the egg mission";
    EXPECT_EQ(state["actions"], json::array({"AnimalEat"}));
    EXPECT_EQ(Facility("Pen_Hen", "pen")["pieces"], 0);
    EXPECT_EQ(Get(PositionKey("statusAnimal", pen["position"]))["value"], "hungry");
    EXPECT_EQ(Get("TotalProduct8")["value"], 3);
    EXPECT_EQ(Get("IdMissionCurrent")["value"], 4);

    // Another restart finds the hens hungry, as they were left.
    Do(R"({"cmd":"restart"})");
    Arrive();
    EXPECT_EQ(Facility("Pen_Hen", "pen")["status"], "hungry");
}
