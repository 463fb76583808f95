// The bakery played through the automation interface as a player would:
// walk up to it, start bread and queue a cake from the popup, try the gem
// finish without the gems, leave the game for 100 s, and find the bread
// finished and the cake running on, in the state and on screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "support/PlayedGame.h"
#include "core/CurrencyManager.h"
#include "platform/ui/Text.h"
#include "ui/NotiManager.h"

namespace {

constexpr const char* kRows = "CanvasFarmPopup/UIMachine/Popup/";
constexpr int kWheat = 0, kEgg = 8, kMilk = 9, kBread = 10;
constexpr const char* kCheckMark = "\xEF\x80\x8C";

struct MachineScenarioTest : PlayedGame {
    // The interface element at that path, or null.
    nlohmann::json Element(const std::string& path) {
        const nlohmann::json ui = Do(nlohmann::json{{"cmd", "ui"}});
        for (const nlohmann::json& e : ui["elements"])
            if (e["path"] == path) return e;
        return nullptr;
    }
    bool Shows(const std::string& path) { return !Element(path).is_null(); }
    bool ShowsText(const std::string& text) {
        const nlohmann::json ui = Do(nlohmann::json{{"cmd", "ui"}});
        for (const nlohmann::json& e : ui["elements"])
            if (e["type"] == "Text" && e["text"] == text) return true;
        return false;
    }
    void Click(const std::string& path) { Do({{"cmd", "click"}, {"path", path}}); }
    std::string Row(int i, const char* rest) { return std::string(kRows) + "Row_" + std::to_string(i) + "/" + rest; }
    std::vector<std::string> Statuses(const nlohmann::json& machine) {
        std::vector<std::string> out;
        for (const nlohmann::json& line : machine["lines"]) out.push_back(line["status"]);
        return out;
    }
    void WalkUp() {
        const nlohmann::json bakery = Facility("Bakery", "machine");
        // In front of the oven, inside its zone.
        Do({{"cmd", "walk_to"}, {"x", bakery["position"][0]}, {"z", bakery["position"][2].get<double>() - 1.6}});
        Wait(1.0);
    }
};

TEST_F(MachineScenarioTest, AQueueLeftBehindHasMovedOnWhenThePlayerComesBack) {
    store.SetInt("CountPlayGame", 3);
    store.SetInt("LevelCurrent", 10);
    store.SetInt("IdMissionCurrent", 9);
    store.SetInt("UnlockItemMachine_Bakery", 1);
    store.SetInt("Language", 0);
    store.SetInt("TotalProduct" + std::to_string(kWheat), 20);
    store.SetInt("TotalProduct" + std::to_string(kEgg), 5);
    store.SetInt("TotalProduct" + std::to_string(kMilk), 3);
    store.SetText("Gem", "1");
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();

    const nlohmann::json bakery = Facility("Bakery", "machine");
    ASSERT_EQ(bakery["lines"].size(), 3u);
    EXPECT_EQ(bakery["lines"][0]["product"], kBread);
    EXPECT_EQ(bakery["lines"][0]["materials"], nlohmann::json::parse(R"([{"id":0,"need":3}])"));
    WalkUp();
    ASSERT_TRUE(Shows(Row(0, "Unlock/BtnProduce"))) << "the popup did not open";
    // Pumpkin pie opens at level 16: its row is locked and says so.
    EXPECT_TRUE(Shows(Row(2, "Lock/Text")));
    EXPECT_EQ(Element(Row(2, "Lock/Text"))["text"], "Level 16");
    EXPECT_FALSE(Shows(Row(3, "Unlock/Name")));  // the bakery has three lines

    Click(Row(0, "Unlock/BtnProduce"));
    Click(Row(1, "Unlock/BtnProduce"));
    Wait(0.3);
    nlohmann::json state = State();
    EXPECT_EQ(state["stock"][std::to_string(kWheat)], 15);
    EXPECT_EQ(state["stock"][std::to_string(kMilk)], 2);
    EXPECT_EQ(Statuses(Facility("Bakery", "machine")), (std::vector<std::string>{"inProduce", "wait", "none"}));
    EXPECT_TRUE(Shows(Row(1, "Unlock/BtnWait")));

    // One gem is not enough to finish the bread: the notice, nothing paid,
    // and the button is gone for the rest of the run.
    ASSERT_TRUE(Shows(Row(0, "Unlock/BtnUseGem")));
    Click(Row(0, "Unlock/BtnUseGem"));
    ASSERT_NE(NotiManager::instance, nullptr);
    ASSERT_TRUE(NotiManager::instance->txtDes);
    EXPECT_EQ(NotiManager::instance->txtDes->text, "Not enough gems!");
    EXPECT_TRUE(NotiManager::instance->isShowNoti);
    Wait(0.3);
    EXPECT_FALSE(Shows(Row(0, "Unlock/BtnUseGem")));
    EXPECT_TRUE(Shows(Row(0, "Unlock/BtnInProduce")));
    EXPECT_EQ(State()["gem"], 1);

    Click(std::string(kRows) + "BtnClose");
    Wait(0.6);
    const float breadLeft = Facility("Bakery", "machine")["time"].get<float>();
    ASSERT_GT(breadLeft, 50.0f);
    ASSERT_LT(breadLeft, 60.0f);

    // 100 s away: the bread finished, and the cake has run for what was left over.
    Do(R"({"cmd":"restart"})");
    Do(R"({"cmd":"clock","seconds":100})");
    Arrive();
    const nlohmann::json back = Facility("Bakery", "machine");
    EXPECT_EQ(Statuses(back), (std::vector<std::string>{"harvest", "inProduce", "none"}));
    const float cakeLeft = 300.0f - (100.0f - breadLeft);
    const float left = back["time"].get<float>();
    EXPECT_LE(left, cakeLeft);
    EXPECT_GT(left, cakeLeft - 10.0f);
    // From the follow camera: the timer over the oven and the ready mark.
    EXPECT_TRUE(ShowsText(CurrencyManager::ConvertTime(int(std::ceil(left)))));
    EXPECT_TRUE(ShowsText(kCheckMark));

    WalkUp();
    ASSERT_TRUE(Shows(Row(0, "Unlock/BtnHarvest")));
    EXPECT_TRUE(Shows(Row(0, "Unlock/Backing/Complete")));
    const float shownLeft = Facility("Bakery", "machine")["time"].get<float>();
    EXPECT_EQ(Element(Row(1, "Unlock/BtnInProduce/Time"))["text"], CurrencyManager::ConvertTime(int(shownLeft)));
    Click(Row(0, "Unlock/BtnHarvest"));
    Wait(0.3);
    EXPECT_EQ(State()["stock"][std::to_string(kBread)], 1);
    EXPECT_EQ(Statuses(Facility("Bakery", "machine")), (std::vector<std::string>{"none", "inProduce", "none"}));
    EXPECT_TRUE(Shows(Row(0, "Unlock/BtnProduce")));
}

}  // namespace

namespace {

TEST_F(MachineScenarioTest, TheTutorialCollectionClosesThePopup) {
    // Mission 5 (take the bread out) with a loaf left ready in the bakery.
    store.SetInt("CountPlayGame", 3);
    store.SetInt("LevelCurrent", 2);
    store.SetInt("IdMissionCurrent", 5);
    store.SetInt("UnlockItemMachine_Bakery", 1);
    store.SetInt("Language", 0);
    store.SetText("statusProduct03.511", "harvest");
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    ASSERT_EQ(Statuses(Facility("Bakery", "machine")), (std::vector<std::string>{"harvest", "none", "none"}));
    WalkUp();
    ASSERT_TRUE(Shows(Row(0, "Unlock/BtnHarvest")));
    Click(Row(0, "Unlock/BtnHarvest"));
    Wait(1.0);
    EXPECT_FALSE(Shows(Row(0, "Unlock/Name"))) << "the popup stayed open";
    const nlohmann::json state = State();
    EXPECT_EQ(state["stock"][std::to_string(kBread)], 1);
    EXPECT_GT(state["mission"].get<int>(), 5);
    // The fixed 65 of the collection took the player from level 2 to 3.
    EXPECT_EQ(state["level"], 3);
}

}  // namespace
