// The decoration room played through the automation interface: into the
// room from the farm's button, buying with gems (and failing to), watching
// videos towards a decoration, picking, the idle income across a restart
// with the clock moved on, and the claim.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/Text.h"
#include "support/PlayedGame.h"
#include "ui/NotiManager.h"

using nlohmann::json;

namespace {

constexpr const char* kCards = "Canvas/UIDecor/PopupDeco/Scroll/Viewport/Content/";
constexpr int kHour = 3600;
constexpr double kNextVideoLoads = 3.0;  // seconds for the next video to load after one closes

struct DecorRoomScenario : PlayedGame {
    // A new game past the tutorial (so the room's button shows), in English.
    void StartNewGame(const char* gems) {
        store.SetInt("IdMissionCurrent", 9);
        store.SetInt("Language", 0);
        store.SetInt("CountPlayGame", 3);
        Play(3);
        Arrive();
        Do(json{{"cmd", "set"}, {"key", "Gem"}, {"kind", "text"}, {"value", gems}});
    }
    void EnterRoom() {
        Do(json{{"cmd", "click"}, {"path", "Canvas/UIMain/FarmRight/BtnDecor"}});
        Arrive();
        ASSERT_EQ(State()["state"], "SceneDecorRoom");
    }
    // Plays the video a card asked for to its end (or its early close).
    void WatchVideo() {
        Wait(1.0);
        WaitOutVideo();
        Wait(kNextVideoLoads);
    }
    json Room() { return State()["decorRoom"]; }
    json Slot(int id) { return Room()["slots"][size_t(id)]; }
    json Click(const std::string& path) { return Execute(json{{"cmd", "click"}, {"path", path}}); }
    std::string Card(int n, const char* part) { return std::string(kCards) + "Card_" + std::to_string(n) + "/" + part; }
    json Elements() { return Do(json{{"cmd", "ui"}})["elements"]; }
    // The text of the element at `path`, or "" when it is not drawn.
    std::string TextAt(const std::string& path) {
        for (const json& e : Elements())
            if (e["path"] == path) return e.value("text", "");
        return "";
    }
    bool Drawn(const std::string& path) {
        for (const json& e : Elements())
            if (e["path"] == path) return true;
        return false;
    }
    // The notice on screen: its panel is drawn and its label says `text`.
    bool ShowsNotice(const std::string& text) {
        bool drawn = false;
        for (const json& e : Elements()) drawn = drawn || e["path"] == "Canvas/UINoti/Panel";
        const NotiManager* noti = NotiManager::instance;
        return drawn && noti && noti->txtDes.Get() && noti->txtDes.Get()->text == text;
    }
    bool CameraLive(const std::string& name) {
        const json objects = Do(json{{"cmd", "objects"}, {"name", name}})["objects"];
        for (const json& o : objects)
            if (o["path"] == "ManagerDecorRoom/" + name) return o["active"] == true;
        ADD_FAILURE() << "no camera set-up " << name;
        return false;
    }
    // Decoration models shown under a slot's anchor.
    int ModelsUnder(const std::string& slot) {
        int n = 0;
        const std::string prefix = "DecoSlots/" + slot + "/";
        const json objects = Do(json{{"cmd", "objects"}, {"name", "deco_"}})["objects"];
        for (const json& o : objects) {
            const std::string path = o["path"];
            if (path.rfind(prefix, 0) == 0 && o["active"] == true) ++n;
        }
        return n;
    }
};

TEST_F(DecorRoomScenario, BuysWithGemsRefusesAShortfallAndShowsOnlyThePickedModel) {
    StartNewGame("30");
    const json slots = Room()["slots"];
    for (const json& slot : slots) {
        EXPECT_EQ(slot["current"], -1) << slot.dump();
        EXPECT_TRUE(slot["owned"].empty()) << slot.dump();
    }
    EnterRoom();
    EXPECT_EQ(Room()["shopOpen"], true);
    EXPECT_EQ(ModelsUnder("Slot_Sofa"), 0);
    // The sofa tab: a wooden bench for 20 gems, a level-3 sofa behind its lock.
    EXPECT_EQ(TextAt(Card(0, "Unlock/BtnBuy/Text")), "20");
    EXPECT_EQ(TextAt(Card(2, "Lock/Text")), "Unlock at level 3");
    EXPECT_FALSE(Click(Card(2, "Unlock/BtnBuy"))["ok"]);  // under the lock

    ASSERT_TRUE(Click(Card(0, "Unlock/BtnBuy"))["ok"]);
    Wait(1.5);
    EXPECT_EQ(State()["gem"], 10);
    EXPECT_EQ(Slot(0)["owned"], json::array({0}));
    EXPECT_EQ(Slot(0)["current"], 0);
    EXPECT_TRUE(Drawn(Card(0, "Unlock/Using")));
    EXPECT_FALSE(Drawn(Card(0, "Unlock/BtnBuy")));
    EXPECT_EQ(ModelsUnder("Slot_Sofa"), 1);

    // The side table costs 15: with 10 gems nothing changes but the notice.
    ASSERT_TRUE(Click(std::string("Canvas/UIDecor/PopupDeco/Tabs/Tab1"))["ok"]);
    Wait(0.2);
    ASSERT_TRUE(Click(Card(0, "Unlock/BtnBuy"))["ok"]);
    Wait(0.5);
    EXPECT_TRUE(ShowsNotice("Not enough gems!"));
    EXPECT_EQ(State()["gem"], 10);
    EXPECT_TRUE(Slot(1)["owned"].empty());
    EXPECT_EQ(Slot(1)["current"], -1);

    // Exactly the price leaves nothing.
    Do(json{{"cmd", "set"}, {"key", "Gem"}, {"kind", "text"}, {"value", "15"}});
    ASSERT_TRUE(Click(Card(0, "Unlock/BtnBuy"))["ok"]);
    Wait(1.5);
    EXPECT_EQ(State()["gem"], 0);
    EXPECT_EQ(Slot(1)["current"], 0);

    // Back on the farm and in again: the room is rebuilt from the save.
    Do(json{{"cmd", "click"}, {"path", "Canvas/UIMain/DecorBar/BtnBackFarm"}});
    Arrive();
    ASSERT_EQ(State()["state"], "SceneFarm");
    EnterRoom();
    EXPECT_EQ(ModelsUnder("Slot_Sofa"), 1);
    EXPECT_EQ(ModelsUnder("Slot_Table"), 1);
    // Entering flips the panel: open the first time, closed the second.
    EXPECT_EQ(Room()["shopOpen"], false);
    EXPECT_FALSE(CameraLive("CamOpen"));
    EXPECT_TRUE(CameraLive("CamClose"));
    // The camera set-up follows the toggle in the frame it is pressed.
    ASSERT_TRUE(Click("Canvas/UIDecor/GroupButton/BtnOpen")["ok"]);
    Do(json{{"cmd", "frames"}, {"n", 1}});
    EXPECT_EQ(Room()["shopOpen"], true);
    EXPECT_TRUE(CameraLive("CamOpen"));
    EXPECT_FALSE(CameraLive("CamClose"));
}

TEST_F(DecorRoomScenario, AVideoDecorationIsOwnedAfterItsLastVideoAndPickingSwapsTheModel) {
    StartNewGame("100");
    EnterRoom();
    // The armchair takes two videos.
    EXPECT_EQ(TextAt(Card(1, "Unlock/BtnAds/Text")), "0/2");
    ASSERT_TRUE(Click(Card(1, "Unlock/BtnAds"))["ok"]);
    WatchVideo();
    EXPECT_EQ(TextAt(Card(1, "Unlock/BtnAds/Text")), "1/2");
    EXPECT_TRUE(Slot(0)["owned"].empty());

    // A video closed early counts nothing.
    Do(json{{"cmd", "ads"}, {"policy", "close"}});
    ASSERT_TRUE(Click(Card(1, "Unlock/BtnAds"))["ok"]);
    WatchVideo();
    EXPECT_EQ(Slot(0)["videos"]["1"], 1);
    EXPECT_EQ(TextAt(Card(1, "Unlock/BtnAds/Text")), "1/2");

    Do(json{{"cmd", "ads"}, {"policy", "watch"}});
    ASSERT_TRUE(Click(Card(1, "Unlock/BtnAds"))["ok"]);
    WatchVideo();
    Wait(1.5);
    EXPECT_EQ(Slot(0)["owned"], json::array({1}));
    EXPECT_EQ(Slot(0)["current"], 1);
    EXPECT_TRUE(Drawn(Card(1, "Unlock/Using")));
    EXPECT_EQ(ModelsUnder("Slot_Sofa"), 1);

    // Buy the bench, then pick the armchair again: one model at a time.
    ASSERT_TRUE(Click(Card(0, "Unlock/BtnBuy"))["ok"]);
    Wait(1.5);
    EXPECT_EQ(Slot(0)["current"], 0);
    EXPECT_TRUE(Drawn(Card(1, "Unlock/BtnSelect")));
    ASSERT_TRUE(Click(Card(1, "Unlock/BtnSelect"))["ok"]);
    Wait(1.5);
    EXPECT_EQ(Slot(0)["current"], 1);
    EXPECT_EQ(ModelsUnder("Slot_Sofa"), 1);
    EXPECT_TRUE(Drawn(Card(0, "Unlock/BtnSelect")));
    EXPECT_TRUE(Drawn(Card(1, "Unlock/Using")));
}

TEST_F(DecorRoomScenario, IncomeKeepsCountingAcrossARestartCapsAtSixHoursAndIsClaimed) {
    StartNewGame("20");
    EnterRoom();
    ASSERT_TRUE(Click(Card(0, "Unlock/BtnBuy"))["ok"]);  // the bench, 0.02 a minute
    Wait(1.5);
    ASSERT_EQ(State()["gem"], 0);
    // Claim what the minute so far earned; a new period starts now.
    ASSERT_TRUE(Click("Canvas/UIDecor/GroupButton/Income/BtnClaim")["ok"]);
    EXPECT_EQ(Room()["periodSeconds"], 0);

    Do(json{{"cmd", "clock"}, {"seconds", 2 * kHour}});
    Do("{\"cmd\":\"restart\"}");
    Arrive();
    json room = Room();
    EXPECT_EQ(room["slots"][0]["owned"], json::array({0}));  // kept by the save
    EXPECT_EQ(room["slots"][0]["current"], 0);
    EXPECT_EQ(room["full"], false);
    EXPECT_NEAR(room["idleGems"].get<double>(), 0.07 * 120, 0.05);  // (0.05 + 0.02) x 120 minutes
    EXPECT_NEAR(room["rate"].get<double>(), 0.07, 1e-6);

    // Ten hours in: only six of them count.
    Do(json{{"cmd", "clock"}, {"seconds", 8 * kHour}});
    Do("{\"cmd\":\"restart\"}");
    Arrive();
    room = Room();
    EXPECT_EQ(room["full"], true);
    EXPECT_NEAR(room["idleGems"].get<double>(), 18.0 + 0.02 * 360, 0.01);
    EnterRoom();
    Wait(1.0);
    EXPECT_EQ(TextAt("Canvas/UIDecor/GroupButton/Income/Bar/Time"), "Full");
    EXPECT_EQ(TextAt("Canvas/UIDecor/GroupButton/Income/Earned"), "Earned: 25.2");
    const double before = State()["gem"].get<double>();
    ASSERT_TRUE(Click("Canvas/UIDecor/GroupButton/Income/BtnClaim")["ok"]);
    EXPECT_NEAR(State()["gem"].get<double>() - before, 25.2, 0.01);
    EXPECT_EQ(Room()["periodSeconds"], 0);
    EXPECT_EQ(Room()["idleGems"], 0);
}

}  // namespace
