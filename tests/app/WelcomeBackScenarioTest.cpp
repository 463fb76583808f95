// The welcome-back popup played through the automation interface: a farm
// past the tutorial with two bakery runs queued and the apple tree ripe,
// left for an hour or a night, lists the finished runs, the tree, the
// chest and the idle gems; a short
// break, the tutorial and the first start show nothing; "Go" glides the
// camera to the bakery and the popup comes once per start.
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "core/PlayerPrefSave.h"
#include "support/PlayedGame.h"

namespace {

constexpr const char* kPopup = "Canvas/UIWelcomeBack/Popup/";
constexpr int kWheat = 0, kEgg = 8, kMilk = 9;

struct WelcomeBackScenarioTest : PlayedGame {
    void SaveAfterTheTutorial(int mission = 9) {
        store.SetInt("CountPlayGame", 3);
        store.SetInt("LevelCurrent", 10);
        store.SetInt("IdMissionCurrent", mission);
        store.SetInt("UnlockItemMachine_Bakery", 1);
        store.SetInt("UnlockItemTree_Apple", 1);
        store.SetInt("Language", 0);
        store.SetInt("TotalProduct" + std::to_string(kWheat), 20);
        store.SetInt("TotalProduct" + std::to_string(kEgg), 5);
        store.SetInt("TotalProduct" + std::to_string(kMilk), 3);
        // The decoration room's income period began with the save (the fake clock's start).
        store.SetText("TimeTotalIdleDeco", "2026-01-01T12:00:00+00:00");
    }
    nlohmann::json Element(const std::string& path) {
        const nlohmann::json ui = Do(nlohmann::json{{"cmd", "ui"}});
        for (const nlohmann::json& e : ui["elements"])
            if (e["path"] == path) return e;
        return nullptr;
    }
    void Click(const std::string& path) { Do({{"cmd", "click"}, {"path", path}}); }
    // Bread, then a cake queued behind it, from the bakery's popup.
    void QueueTwoRuns() {
        const nlohmann::json bakery = Facility("Bakery", "machine");
        Do({{"cmd", "walk_to"},
            {"x", bakery["position"][0]},
            {"z", bakery["position"][2].get<double>() - 1.6}});
        Wait(1.0);
        Click("CanvasFarmPopup/UIMachine/Popup/Row_0/Unlock/BtnProduce");
        Click("CanvasFarmPopup/UIMachine/Popup/Row_1/Unlock/BtnProduce");
        Click("CanvasFarmPopup/UIMachine/Popup/BtnClose");
        Wait(0.6);
        ASSERT_GT(Facility("Bakery", "machine")["time"].get<double>(), 0.0) << "no run was started";
    }
    // Leaves the game, spends `seconds` away and comes back to the farm.
    void ComeBackAfter(int seconds) {
        Do(R"({"cmd":"restart"})");
        Do({{"cmd", "clock"}, {"seconds", seconds}});
        Arrive();
        Wait(2.0);
    }
    nlohmann::json Welcome() { return State()["welcomeBack"]; }
};

struct AwayCase {
    int seconds;
    const char* away;
    int idleGems;  // 0.05 a minute of the room's base income, 18 once six hours are over
};

struct WelcomeBackAwayTest : WelcomeBackScenarioTest, ::testing::WithParamInterface<AwayCase> {};

TEST_P(WelcomeBackAwayTest, ListsTheFinishedRunsTheChestAndTheIdleGems) {
    const AwayCase c = GetParam();
    SaveAfterTheTutorial();
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    EXPECT_EQ(Welcome()["shown"], false) << "the first start of a save has no time away";
    QueueTwoRuns();
    // The apple tree left ripe.
    const nlohmann::json tree = Facility("AppleTree", "tree");
    Do({{"cmd", "set"},
        {"key",
         PositionKey("statusTree", tree["position"][0].get<float>(), tree["position"][2].get<float>())},
        {"kind", "text"},
        {"value", "havest"}});

    ComeBackAfter(c.seconds);
    const nlohmann::json welcome = Welcome();
    ASSERT_EQ(welcome["shown"], true) << welcome.dump();
    EXPECT_EQ(welcome["awaySeconds"], c.seconds);
    EXPECT_EQ(welcome["away"], c.away);
    const nlohmann::json& lines = welcome["lines"];
    ASSERT_EQ(lines.size(), 4u) << lines.dump();
    EXPECT_EQ(lines[0]["kind"], "machine");
    EXPECT_EQ(lines[0]["name"], "Bakery");
    EXPECT_EQ(lines[0]["count"], 2) << "both runs finished while away";
    EXPECT_EQ(lines[1]["kind"], "tree");
    EXPECT_EQ(lines[1]["name"], "Apple");
    const int fruits = Facility("AppleTree", "tree")["fruits"];
    EXPECT_GT(fruits, 0);
    EXPECT_EQ(lines[1]["count"], fruits);
    EXPECT_EQ(lines[2]["kind"], "chest");
    EXPECT_EQ(lines[3]["kind"], "idleGems");
    EXPECT_EQ(lines[3]["count"], c.idleGems);
    // And on screen, row by row.
    EXPECT_EQ(Element(std::string(kPopup) + "Away")["text"], c.away);
    EXPECT_EQ(Element(std::string(kPopup) + "Rows/Row_0/Name")["text"], "Bakery");
    EXPECT_EQ(Element(std::string(kPopup) + "Rows/Row_0/Count")["text"],
              "\xC3\x97"
              "2");
    EXPECT_EQ(Element(std::string(kPopup) + "Rows/Row_3/Count")["text"],
              "\xC3\x97" + std::to_string(c.idleGems));
    EXPECT_TRUE(Element(std::string(kPopup) + "Rows/Row_4/Name").is_null()) << "an unused row shows";
}

INSTANTIATE_TEST_SUITE_P(HourAndNight, WelcomeBackAwayTest,
                         ::testing::Values(AwayCase{3600, "You were away 1h", 3},
                                           AwayCase{8 * 3600, "You were away 8h", 18}));

struct QuietCase {
    const char* what;
    int mission;
    int seconds;
};

struct WelcomeBackQuietTest : WelcomeBackScenarioTest, ::testing::WithParamInterface<QuietCase> {};

TEST_P(WelcomeBackQuietTest, ShowsNothing) {
    const QuietCase c = GetParam();
    SaveAfterTheTutorial(c.mission);
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    QueueTwoRuns();
    ComeBackAfter(c.seconds);
    const nlohmann::json welcome = Welcome();
    EXPECT_EQ(welcome["shown"], false);
    EXPECT_TRUE(welcome["lines"].empty()) << welcome.dump();
    EXPECT_TRUE(Element(std::string(kPopup) + "BtnGo").is_null());
}

// Two minutes is a short break; mission 8 is the tutorial's last step.
INSTANTIATE_TEST_SUITE_P(ShortBreakAndTutorial, WelcomeBackQuietTest,
                         ::testing::Values(QuietCase{"two minutes away", 9, 120},
                                           QuietCase{"the tutorial", 8, 3600}));

TEST_F(WelcomeBackScenarioTest, GoGlidesTheCameraToTheFirstReadyFacilityAndThePopupComesOncePerStart) {
    SaveAfterTheTutorial();
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    QueueTwoRuns();
    ComeBackAfter(3600);
    ASSERT_EQ(Welcome()["shown"], true);

    const nlohmann::json bakery = Facility("Bakery", "machine");
    Click(std::string(kPopup) + "BtnGo");
    Wait(1.2);  // the glide takes a second
    EXPECT_EQ(Welcome()["shown"], false);
    const nlohmann::json follow = Do(R"({"cmd":"objects","name":"PosCameraFollow"})")["objects"];
    ASSERT_EQ(follow.size(), 1u);
    const nlohmann::json machine = Do(R"({"cmd":"objects","name":"Bakery"})")["objects"];
    ASSERT_FALSE(machine.empty());
    std::string path = bakery["path"];
    glm::dvec2 goal(0.0);
    for (const nlohmann::json& o : machine)
        if (o["path"] == path) goal = {o["position"][0].get<double>(), o["position"][2].get<double>()};
    EXPECT_NEAR(follow[0]["position"][0].get<double>(), goal.x, 0.05);
    EXPECT_NEAR(follow[0]["position"][2].get<double>(), goal.y, 0.05);

    // To the decoration room and back: no second popup in this run.
    Wait(3.0);
    Click("Canvas/UIMain/FarmRight/BtnDecor");
    Wait(6.0);
    WaitOutVideo();
    ASSERT_EQ(State()["state"], "SceneDecorRoom");
    Click("Canvas/UIMain/DecorBar/BtnBackFarm");
    Arrive();
    Wait(2.0);
    EXPECT_EQ(State()["state"], "SceneFarm");
    EXPECT_EQ(Welcome()["shown"], false) << "the popup came again in the same run";
}

TEST_F(WelcomeBackScenarioTest, ANewLanguageRedrawsItsLinesAndEscapeClosesIt) {
    SaveAfterTheTutorial();
    Play();
    Do(R"({"cmd":"ads","policy":"close"})");
    Arrive();
    QueueTwoRuns();
    ComeBackAfter(3600);
    ASSERT_EQ(Welcome()["shown"], true);
    // The settings gear is drawn over the popup.
    Click("Canvas/BtnSetting");
    Wait(0.6);
    Click("Canvas/UISetting/Popup/Languages/BtnVietnamese");
    Wait(0.1);
    EXPECT_EQ(Element(std::string(kPopup) + "Rows/Row_0/Name")["text"], "Lò bánh");
    EXPECT_EQ(Welcome()["lines"][0]["name"], "Lò bánh");
    Do(R"({"cmd":"key","key":"Escape"})");  // the newest popup first: the settings
    Wait(0.6);
    EXPECT_EQ(Welcome()["shown"], true);
    Do(R"({"cmd":"key","key":"Escape"})");
    Wait(0.6);
    EXPECT_EQ(Welcome()["shown"], false);
    EXPECT_TRUE(Element(std::string(kPopup) + "BtnGo").is_null());
}

}  // namespace
