// A new player's whole tutorial, played through the automation interface
// only (walk, press, click, keys; videos play through): harvest and sow the
// wheat, buy the hen house and feed the hens, collect the eggs, buy the
// bakery and bake, take the bread out, sell eggs to the first customer and
// walk into the house. Every mission pays its gold once, the stock moves as
// it should and the saved keys say what happened, and a restart in the
// middle picks the tutorial up where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

constexpr const char* kProduce = "CanvasFarmPopup/UIMachine/Popup/Row_0/Unlock/BtnProduce";
constexpr const char* kCollect = "CanvasFarmPopup/UIMachine/Popup/Row_0/Unlock/BtnHarvest";
constexpr const char* kSell = "CanvasFarmPopup/UICustomer/Popup/BtnSell";
constexpr int kWheat = 0, kEgg = 8, kBread = 10;

struct TutorialScenario : PlayedGame {
    // What the player had before a step, to check what the step paid.
    struct Before {
        int gold, level, mission;
    };
    Before Now() {
        const json s = State();
        return {s["gold"].get<int>(), s["level"].get<int>(), s["mission"].get<int>()};
    }
    int Stock(int id) { return State()["stock"][std::to_string(id)]; }
    json Get(const std::string& key) { return Do(json{{"cmd", "get"}, {"key", key}}); }
    int Reward(int mission) { return int(catalogue.MissionAt(mission)->reward); }
    int LevelGold(int from, int to) {
        int sum = 0;
        for (int l = from + 1; l <= to; ++l) sum += catalogue.LevelRecord(l).rewardGold;
        return sum;
    }
    // The gold a step must leave: what was there, plus the missions it
    // completed and the levels it reached, less what it spent.
    void ExpectGold(const Before& b, int rewards, int spent, const char* step) {
        const json s = State();
        EXPECT_EQ(s["gold"].get<int>(), b.gold + rewards + LevelGold(b.level, s["level"]) - spent) << step;
    }
    // A level reached on the way pops up its popup, which holds the farmer
    // still: a player closes it (Space) and the video after it plays through.
    bool CloseLevelUpAfter(int level) {
        if (State()["level"] == level) return false;
        Do({{"cmd", "key"}, {"key", "Space"}});
        Wait(1.0);
        WaitOutVideo();
        return true;
    }
    void Settle() {
        Wait(3.0);
        WaitOutVideo();
    }
    bool WalkTo(double x, double z, double timeout = 30) {
        return Execute(json{{"cmd", "walk_to"}, {"x", x}, {"z", z}, {"timeout", timeout}}).value("ok", false);
    }
    void Press(const char* action) { Do({{"cmd", "press"}, {"action", action}}); }
    void Click(const char* path) { Do({{"cmd", "click"}, {"path", path}}); }
    bool Shows(const char* action) {
        const json state = State();
        for (const json& a : state["actions"])
            if (a == action) return true;
        return false;
    }
    // Over every tile of the field, in its order.
    void CrossTiles(const std::string& field) {
        const json tiles = Facility(field)["tiles"];  // kept: the loop reads into it
        for (const json& tile : tiles) {
            const int level = State()["level"];
            const json at = tile["position"];
            const bool ok = WalkTo(at[0], at[2], 6);
            Do({{"cmd", "frames"}, {"n", 3}});
            if (CloseLevelUp(level) && !ok) WalkTo(at[0], at[2]);
        }
        Do({{"cmd", "frames"}, {"n", 5}});
    }
    bool CloseLevelUp(int level) { return CloseLevelUpAfter(level); }
    // Stands on the lot just behind its sign while the coins fly.
    void BuyLot(const std::string& lot) {
        const json centre = Facility(lot, "lot")["position"];
        json sign;
        const json locks = Do(json{{"cmd", "objects"}, {"name", "Lock"}});
        for (const json& o : locks["objects"])
            if (o["path"] == "Farm/Lots/" + lot + "/Lock") sign = o["position"];
        ASSERT_TRUE(sign.is_array()) << lot;
        WalkTo(centre[0], centre[2].get<double>() + 0.8 * (sign[2].get<double>() - centre[2].get<double>()));
        for (int i = 0; i < 60 && !Facility(lot, "lot")["unlocked"].get<bool>(); ++i) Wait(0.5);
        ASSERT_TRUE(Facility(lot, "lot")["unlocked"].get<bool>()) << lot;
        Wait(1.0);
    }
    // Into the pen's zone (its middle is fenced off: the farmer stops at it).
    void ToPen() {
        const json pen = Facility("Pen_Hen", "pen")["position"];
        WalkTo(pen[0], pen[2], 10);
        Wait(0.3);
    }
};

}  // namespace

TEST_F(TutorialScenario, ANewPlayerPlaysEveryMissionToTheEnd) {
    Play(21);
    Wait(8.0);
    WaitOutVideo();
    ASSERT_EQ(State()["mission"], 0);
    ASSERT_EQ(Stock(kWheat), 0);

    // Missions 0 and 1: harvest the ripe wheat, sow it, harvest it again.
    const json field = Facility("Field_Wheat_1", "field")["position"];
    Before b = Now();
    WalkTo(field[0], field[2]);
    Press("Harvest");
    CrossTiles("Field_Wheat_1");
    Press("Seed");
    CrossTiles("Field_Wheat_1");
    EXPECT_EQ(State()["mission"], 1);
    ExpectGold(b, Reward(0), 0, "mission 0");
    b = Now();
    Wait(2.5);  // the tutorial's growth
    WalkTo(field[0], field[2]);
    ASSERT_TRUE(Shows("Harvest"));
    Press("Harvest");
    CrossTiles("Field_Wheat_1");
    Settle();
    EXPECT_EQ(State()["mission"], 2);
    ExpectGold(b, Reward(1), 0, "mission 1");
    EXPECT_EQ(Stock(kWheat), 12);
    EXPECT_EQ(Get("CountMission0")["value"], 6);

    // Mission 2: buy the hen house (150) and feed the hens 3 wheat.
    b = Now();
    BuyLot("HenHouse");
    EXPECT_EQ(Get("UnlockItemHenHouse")["present"], true);
    ToPen();
    ASSERT_TRUE(Shows("AnimalEat"));
    Press("AnimalEat");
    Wait(0.5);
    EXPECT_EQ(State()["mission"], 3);
    ExpectGold(b, Reward(2), 150, "mission 2");
    EXPECT_EQ(Stock(kWheat), 9);
    EXPECT_EQ(Facility("Pen_Hen", "pen")["status"], "grow");

    // A restart in the middle of the tutorial: the hens go on eating.
    Do(R"({"cmd":"restart"})");
    Wait(8.0);
    WaitOutVideo();
    EXPECT_EQ(State()["mission"], 3);
    Wait(2.5);
    EXPECT_EQ(Facility("Pen_Hen", "pen")["status"], "harvest");
    EXPECT_EQ(Facility("Pen_Hen", "pen")["pieces"], 3);

    // Mission 3: collect the 3 eggs (each counts once).
    b = Now();
    ToPen();
    ASSERT_TRUE(Shows("AnimalHarvest"));
    Press("AnimalHarvest");
    Wait(2.0);
    CloseLevelUpAfter(b.level);
    Settle();
    EXPECT_EQ(State()["mission"], 4);
    ExpectGold(b, Reward(3), 0, "mission 3");
    EXPECT_EQ(Stock(kEgg), 3);
    EXPECT_EQ(Facility("Pen_Hen", "pen")["status"], "hungry");

    // Mission 4: buy the bakery (250) and bake bread from 3 wheat.
    b = Now();
    BuyLot("Machine_Bakery");
    EXPECT_EQ(Get("UnlockItemMachine_Bakery")["present"], true);
    const json bakery = Facility("Bakery", "machine")["position"];
    WalkTo(bakery[0], bakery[2].get<double>() + 2.0, 20);
    Wait(1.0);
    Click(kProduce);
    EXPECT_EQ(State()["mission"], 5);
    ExpectGold(b, Reward(4), 250, "mission 4");
    EXPECT_EQ(Stock(kWheat), 6);

    // Mission 5: take the bread out (the tutorial's run is 2 s); the order
    // mission after it is passed over.
    Wait(2.5);
    b = Now();
    Click(kCollect);
    Wait(1.5);
    CloseLevelUpAfter(b.level);
    Settle();
    EXPECT_EQ(State()["mission"], 7);
    ExpectGold(b, Reward(5), 0, "mission 5");
    EXPECT_EQ(Stock(kBread), 1);
    EXPECT_EQ(Facility("Bakery", "machine")["lines"][0]["status"], "none");
    ASSERT_GE(State()["level"].get<int>(), 4) << "customers come from level 4";

    // Mission 7: the first customer wants 2 eggs; step up behind it and sell.
    json customer;
    for (int i = 0; i < 40 && customer.is_null(); ++i) {
        const json now = State();
        for (const json& c : now["customers"])
            if (c["status"] == "waiting") customer = c;
        if (customer.is_null()) Wait(0.5);
    }
    ASSERT_FALSE(customer.is_null()) << "no customer came";
    EXPECT_EQ(customer["wishes"], json::parse(R"([{"id":8,"need":2,"have":3}])"));
    const json counter = Do(R"({"cmd":"objects","name":"CustomerCounter"})")["objects"][0]["position"];
    const double cx = customer["position"][0], cz = customer["position"][2];
    const double dx = cx - counter[0].get<double>(), dz = cz - counter[2].get<double>();
    const double d = std::hypot(dx, dz);
    WalkTo(cx + 0.8 * dx / d, cz + 0.8 * dz / d, 40);
    Wait(0.6);
    b = Now();
    Click(kSell);
    Wait(1.0);
    CloseLevelUpAfter(b.level);
    Settle();
    EXPECT_EQ(State()["mission"], 8);
    ExpectGold(b, Reward(7) + customer["gold"].get<int>(), 0, "mission 7");
    EXPECT_EQ(Stock(kEgg), 1);
    EXPECT_EQ(Get("AllCutsomers")["value"], 1);

    // Mission 8: walk into the house; a second later the room opens and the
    // tutorial is over.
    b = Now();
    const json house = Facility("MainHouse", "main_house")["door"];
    WalkTo(house[0], house[2], 40);
    Wait(2.0);
    const json s = State();
    EXPECT_EQ(s["mission"], 9);
    EXPECT_EQ(s["scenes"], json::parse("[0, 2]"));
    ExpectGold(b, Reward(8), 0, "mission 8");
    EXPECT_EQ(Get("IdMissionCurrent")["value"], 9);
    EXPECT_EQ(Get("CountMission8")["value"], 1);
}
