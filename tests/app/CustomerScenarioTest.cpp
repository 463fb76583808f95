// Serving a customer as a player does: on a save at level 4 with eggs in
// stock and the tutorial's customer mission current, a customer comes to
// the counter wishing for eggs; walk up behind it, press Sell on the
// counter popup, and find the gold, stock, experience and mission paid and
// the customer walking out. A restart while customers wait starts with
// none (customers are never saved) and keeps everything else.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

constexpr const char* kSell = "CanvasFarmPopup/UICustomer/Popup/BtnSell";

struct CustomerScenario : PlayedGame {
    json Customers() { return State()["customers"]; }
    json Get(const std::string& key) { return Do(json{{"cmd", "get"}, {"key", key}}); }
    // Waits (at most `seconds`) for a customer standing at its spot.
    json WaitingCustomer(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.5) {
            for (const json& c : Customers())
                if (c["status"] == "waiting") return c;
            Wait(0.5);
        }
        ADD_FAILURE() << "no customer came to the counter";
        return json::object();
    }
    // Steps up behind a customer (the side away from the counter).
    void WalkUpTo(const json& customer) {
        const json counter = Do(R"({"cmd":"objects","name":"CustomerCounter"})")["objects"][0]["position"];
        const double x = customer["position"][0].get<double>(), z = customer["position"][2].get<double>();
        const double dx = x - counter[0].get<double>(), dz = z - counter[2].get<double>();
        const double d = std::hypot(dx, dz);
        Do({{"cmd", "walk_to"}, {"x", x + 0.8 * dx / d}, {"z", z + 0.8 * dz / d}, {"timeout", 40}});
    }
    bool Listed(const std::string& path) {
        const json ui = Do(R"({"cmd":"ui"})");
        for (const json& e : ui["elements"])
            if (e["path"] == path) return true;
        return false;
    }
};

}  // namespace

TEST_F(CustomerScenario, SellingEggsToTheTutorialCustomer) {
    store.SetInt("LevelCurrent", 4);
    store.SetInt("IdMissionCurrent", 7);
    store.SetInt("TotalProduct8", 5);
    store.SetText("Gold", "500");
    store.SetInt("CountPlayGame", 3);
    Play(4);
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();

    const json customer = WaitingCustomer(10.0);
    EXPECT_EQ(customer["spot"], 4);
    EXPECT_EQ(customer["wishes"], json::parse(R"([{"id":8,"need":2,"have":5}])"));
    EXPECT_EQ(customer["gold"], 30);
    EXPECT_EQ(customer["exp"], 6);
    EXPECT_FALSE(Listed(kSell));

    WalkUpTo(customer);
    Wait(0.6);
    ASSERT_TRUE(Listed(kSell));
    Do({{"cmd", "click"}, {"path", kSell}});
    Wait(0.6);
    EXPECT_FALSE(Listed(kSell));

    const json state = State();
    EXPECT_EQ(state["gold"], 500 + 30 + 150);  // the offer, then the mission's reward
    EXPECT_EQ(state["stock"]["8"], 3);
    EXPECT_EQ(state["exp"], 6);
    EXPECT_EQ(state["mission"], 8);
    EXPECT_EQ(Get("AllCutsomers")["value"], 1);
    ASSERT_EQ(state["customers"].size(), 1u);
    EXPECT_EQ(state["customers"][0]["status"], "leaving");

    // It walks away from the counter and out of the farm. With the tutorial
    // over, new customers start to come meanwhile; none of them is leaving.
    const auto leaving = [&] {
        json out = json::array();
        for (const json& c : Customers())
            if (c["status"] == "leaving") out.push_back(c);
        return out;
    };
    Wait(3.0);
    WaitOutVideo();
    const json walking = leaving();
    ASSERT_EQ(walking.size(), 1u);
    EXPECT_GT(std::hypot(walking[0]["position"][0].get<double>() - customer["position"][0].get<double>(),
                         walking[0]["position"][2].get<double>() - customer["position"][2].get<double>()),
              2.0);
    for (int i = 0; i < 60 && !leaving().empty(); ++i) Wait(0.5);
    EXPECT_TRUE(leaving().empty()) << Customers().dump();
    EXPECT_EQ(State()["stock"]["8"], 3);
}

TEST_F(CustomerScenario, ARestartStartsWithNoCustomersAndKeepsEverythingElse) {
    store.SetInt("LevelCurrent", 6);
    store.SetInt("IdMissionCurrent", 9);
    store.SetInt("CountPlayGame", 3);
    for (int id = 0; id < 12; ++id) store.SetInt("TotalProduct" + std::to_string(id), 50);
    store.SetInt("AllCutsomers", 4);
    Play(6);
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    WaitingCustomer(40.0);
    const json before = State();

    Do(R"({"cmd":"restart"})");
    Arrive();
    const json after = State();
    EXPECT_TRUE(after["customers"].empty());
    EXPECT_EQ(after["stock"], before["stock"]);
    EXPECT_EQ(after["gold"], before["gold"]);
    EXPECT_EQ(Get("AllCutsomers")["value"], 4);
    // The counter is free again: the next customer comes as usual.
    WaitingCustomer(40.0);
}
