// The first minutes of a new player, played through the automation
// interface only (what a player could do: walk, press the buttons on
// screen, wait): harvest the ripe tutorial field, sow it as mission 0 asks,
// harvest it again for mission 1, see both missions pay their gold, sow a
// real growth, restart the game in the middle of it and find it resumed,
// then buy rain with a video and watch the growth run three times as fast.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/PlayedGame.h"


using nlohmann::json;

namespace {

struct FirstLoopScenario : PlayedGame {
    void SetUp() override {
        PlayedGame::SetUp();
        if (!prepared) Play(21);
    }
    bool prepared = false;  // a test that prepares the save first starts the game itself
    json Field(const std::string& name) { return Facility(name); }
    void WalkTo(const json& position) {
        Do({{"cmd", "walk_to"}, {"x", position[0]}, {"z", position[2]}, {"timeout", 30}});
    }
    // Closes the level-up popup as a player at a keyboard does; it holds the
    // avatar still while it is up.
    void CloseLevelUp() {
        Do({{"cmd", "key"}, {"key", "Space"}});
        Wait(1.0);
        // Closing it asks for a full-screen video, which plays through here.
        WaitOutVideo();
    }
    // Walks over every tile of the field, in its order; a level reached on
    // the way pops up its popup, which is closed before walking on.
    void CrossTiles(const std::string& field) {
        const json tiles = Field(field)["tiles"];
        for (const json& tile : tiles) {
            const int level = State()["level"];
            const json at = tile["position"];
            json r = Execute(json{{"cmd", "walk_to"}, {"x", at[0]}, {"z", at[2]}, {"timeout", 6}});
            Do({{"cmd", "frames"}, {"n", 3}});
            if (State()["level"] != level) {
                ++levelUps;
                CloseLevelUp();
                if (!r.value("ok", false)) WalkTo(at);
            } else {
                EXPECT_TRUE(r.value("ok", false)) << r.dump();
            }
        }
        Do({{"cmd", "frames"}, {"n", 5}});
    }
    // Gold paid by the level table for arriving at levels from+1 .. to.
    int LevelGold(int from, int to) {
        int sum = 0;
        for (int l = from + 1; l <= to; ++l) sum += catalogue.LevelRecord(l).rewardGold;
        return sum;
    }
    int levelUps = 0;
    void Press(const char* action) { Do({{"cmd", "press"}, {"action", action}}); }
    bool Shows(const char* action) {
        const json state = State();
        for (const json& a : state["actions"])
            if (a == action) return true;
        return false;
    }
    // Whether the level-up popup is up, as a player finds out: it holds the
    // farmer still (a step is taken when it is not).
    bool LevelUpHoldsTheFarmer() {
        const json before = State()["player"]["position"];
        return Do({{"cmd", "hold"}, {"x", 1.0}, {"y", 0.0}, {"seconds", 0.3}})["position"] == before;
    }
    bool VideoShowing() { return State()["ad"]["showing"] == true; }
    // Until the full-screen video after the loading screen has played through.
    void PastTheStartVideo() {
        Wait(3.0);
        for (int i = 0; i < 40 && VideoShowing(); ++i) Wait(0.5);
        ASSERT_FALSE(VideoShowing());
    }
    int Count(const std::string& field, bool crop) {
        int n = 0;
        const json f = Field(field);
        for (const json& tile : f["tiles"]) n += tile["crop"] == crop;
        return n;
    }
};

TEST_F(FirstLoopScenario, TutorialFieldMissionsRestartAndRain) {
    const std::string field = "Field_Wheat_1";
    Wait(8.0);  // loading screen, then the full-screen video after it plays through

    // A new farm: the tutorial field stands ripe, mission 0 is current.
    json f = Field(field);
    ASSERT_EQ(f["type"], "field");
    EXPECT_EQ(f["status"], "havest");
    ASSERT_EQ(f["tiles"].size(), 6u);
    EXPECT_EQ(Count(field, true), 6);
    json s = State();
    EXPECT_EQ(s["missionProgress"], json::parse(R"({"id":0,"count":0,"need":6})"));
    const int gold = s["gold"];
    EXPECT_EQ(s["raining"], false);
    EXPECT_EQ(s["autoHarvest"], false);

    // Walk onto it: the harvest button; harvest every tile.
    WalkTo(f["position"]);
    ASSERT_TRUE(Shows("Harvest"));
    Press("Harvest");
    EXPECT_EQ(State()["player"]["posture"], "thuhoach");
    CrossTiles(field);
    s = State();
    EXPECT_EQ(s["stock"]["0"], 6);
    EXPECT_EQ(Field(field)["status"], "free");
    EXPECT_EQ(s["missionProgress"]["count"], 0) << "harvests are not mission 0's progress";
    ASSERT_TRUE(Shows("Seed"));

    // Sow every tile: mission 0 completes and pays; the tutorial growth is 2 s.
    Press("Seed");
    EXPECT_EQ(State()["player"]["posture"], "gieohat");
    CrossTiles(field);
    s = State();
    EXPECT_EQ(s["mission"], 1);
    EXPECT_EQ(s["gold"], gold + 20 + LevelGold(1, s["level"]));
    f = Field(field);
    EXPECT_EQ(f["status"], "growing");
    EXPECT_LE(f["time"].get<double>(), 2.0);
    EXPECT_FALSE(Shows("Water")) << "no watering during the tutorial";

    Wait(2.5);
    EXPECT_EQ(Field(field)["status"], "havest");
    ASSERT_TRUE(Shows("Harvest"));
    Press("Harvest");
    CrossTiles(field);
    s = State();
    EXPECT_EQ(s["mission"], 2);
    EXPECT_EQ(s["gold"], gold + 20 + 30 + LevelGold(1, s["level"]));
    EXPECT_EQ(s["stock"]["0"], 12);
    // Twelve harvests of 2 experience each: levels 2 and 3 (6 and 12 needed), 6 towards level 4.
    EXPECT_EQ(s["level"], 3);
    EXPECT_EQ(s["exp"], 6);
    EXPECT_EQ(levelUps, 2);

    // Past the tutorial a growth takes the product's own time, and the
    // gem and video buttons are offered.
    ASSERT_TRUE(Shows("Seed"));
    Press("Seed");
    CrossTiles(field);
    f = Field(field);
    ASSERT_EQ(f["status"], "growing");
    const double full = catalogue.dataProduct.listProduct[0].timeProduce;
    ASSERT_GT(full, 12.0) << "the scenario needs a wheat growth of more than 12 s";
    EXPECT_NEAR(f["time"].get<double>(), full, 1.0);
    EXPECT_TRUE(Shows("Water"));
    EXPECT_TRUE(Shows("HarvestAds"));

    // Restart in the middle of it: it resumes from the seconds it had left.
    Wait(4.0);
    const double before = Field(field)["time"].get<double>();
    Do({{"cmd", "restart"}});
    Wait(3.0);
    f = Field(field);
    EXPECT_EQ(f["status"], "growing");
    EXPECT_EQ(Count(field, true), 6);
    EXPECT_LE(f["time"].get<double>(), before);
    EXPECT_GE(f["time"].get<double>(), before - 4.0) << "time with the game closed does not count";

    // Let it ripen and bring it in.
    for (int i = 0; i < 40 && Field(field)["status"] != "havest"; ++i) Wait(1.0);
    ASSERT_EQ(Field(field)["status"], "havest");
    WalkTo(Field(field)["position"]);
    ASSERT_TRUE(Shows("Harvest"));
    Press("Harvest");
    CrossTiles(field);
    ASSERT_EQ(Field(field)["status"], "free");

    // Past the tutorial the rain button is on the HUD (the scenario skips
    // the missions in between). A watched video buys 90 s of rain ...
    Do({{"cmd", "set"}, {"key", "IdMissionCurrent"}, {"kind", "int"}, {"value", 9}});
    Do({{"cmd", "restart"}});
    Wait(8.0);  // loading, then the full-screen video after it
    Do({{"cmd", "click"}, {"path", "Canvas/UIMain/FarmRight/BtnRain"}});
    Wait(1.0);
    Do({{"cmd", "click"}, {"path", "Canvas/UIRain/Popup/BtnWatch"}});
    for (int i = 0; i < 30 && State()["raining"] != true; ++i) Wait(1.0);
    ASSERT_EQ(State()["raining"], true);

    // ... and under it a wheat growth runs three times as fast.
    WalkTo(Field(field)["position"]);
    ASSERT_TRUE(Shows("Seed"));
    Press("Seed");
    CrossTiles(field);
    f = Field(field);
    ASSERT_EQ(f["status"], "growing");
    const double sown = f["time"].get<double>();
    Wait(4.0);
    EXPECT_NEAR(Field(field)["time"].get<double>(), sown - 12.0, 3.01) << "3 seconds a tick while it rains";
    for (int i = 0; i < 20 && Field(field)["status"] != "havest"; ++i) Wait(0.5);
    EXPECT_EQ(Field(field)["status"], "havest");
    EXPECT_EQ(State()["raining"], true) << "well within the 90 s of rain";
}

// Tests that start from a save made beforehand.
struct PreparedScenario : FirstLoopScenario {
    void SetUp() override {
        prepared = true;
        FirstLoopScenario::SetUp();
    }
};

TEST_F(FirstLoopScenario, AVideoOnScreenTakesTheKeysAndEscapeClosesItOnceItCan) {
    // The full-screen video that follows the loading screen.
    for (int i = 0; i < 600 && !VideoShowing(); ++i) Do({{"cmd", "frames"}, {"n", 1}});
    ASSERT_TRUE(VideoShowing());
    const json before = State()["player"]["position"];
    json r = Do({{"cmd", "hold"}, {"x", 1.0}, {"y", 0.0}, {"seconds", 1.0}});
    EXPECT_EQ(r["position"], before) << "the stick walked the farmer behind the video";
    Do({{"cmd", "key"}, {"key", "Right"}});
    Do({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(State()["player"]["position"], before);

    Do({{"cmd", "key"}, {"key", "Escape"}});  // no close button yet: the video plays on
    Do({{"cmd", "frames"}, {"n", 2}});
    EXPECT_TRUE(VideoShowing());
    Wait(2.2);  // its close button shows 3 s in; the video itself lasts 5 s
    ASSERT_TRUE(VideoShowing());
    Do({{"cmd", "key"}, {"key", "Escape"}});
    Do({{"cmd", "frames"}, {"n", 2}});
    EXPECT_FALSE(VideoShowing()) << "Escape did not press the close button";

    r = Do({{"cmd", "hold"}, {"x", 1.0}, {"y", 0.0}, {"seconds", 0.5}});
    EXPECT_NE(r["position"], before) << "the farmer walks again once the video is gone";
}

TEST_F(PreparedScenario, ALevelReachedAtStartUpIsPaidAndAnnouncedOnce) {
    store.SetInt("CountPlayGame", 4);  // a returning player: no first-run balances
    store.SetInt("LevelCurrent", 2);
    store.SetFloat("ExpCurrent", 30.0f);
    store.SetText("Gold", "400");
    store.SetText("Gem", "10");
    Play(21);
    PastTheStartVideo();
    json s = State();
    EXPECT_EQ(s["level"], 3);
    EXPECT_EQ(s["exp"], 30 - int(catalogue.LevelRecord(2).expNeed));
    EXPECT_EQ(s["gold"], 400 + int(catalogue.LevelRecord(3).rewardGold));
    EXPECT_EQ(s["gem"], 10 + int(catalogue.LevelRecord(3).rewardGem));
    ASSERT_TRUE(LevelUpHoldsTheFarmer()) << "no level-up popup";
    CloseLevelUp();
    EXPECT_FALSE(LevelUpHoldsTheFarmer());

    // Paid once: the next start finds nothing left to settle.
    Do({{"cmd", "restart"}});
    PastTheStartVideo();
    EXPECT_EQ(State()["gold"], s["gold"]);
    EXPECT_FALSE(LevelUpHoldsTheFarmer());
}

TEST_F(PreparedScenario, PaidWateringStaysPaidWhenTheFarmerStepsOutAndBack) {
    const std::string field = "Field_Wheat_1";
    store.SetInt("IdMissionCurrent", 2);
    store.SetText("Gem", "100");
    Play(21);
    PastTheStartVideo();
    const json outside = State()["player"]["position"];
    WalkTo(Field(field)["position"]);
    Press("Harvest");
    CrossTiles(field);
    Press("Seed");
    CrossTiles(field);
    ASSERT_EQ(Field(field)["status"], "growing");
    ASSERT_TRUE(Shows("Water"));
    const int gems = State()["gem"];
    Press("Water");
    const int paid = gems - State()["gem"].get<int>();
    EXPECT_GT(paid, 0);
    EXPECT_EQ(State()["player"]["posture"], "tuoinuoc");

    WalkTo(outside);
    EXPECT_EQ(State()["player"]["posture"], "free");
    WalkTo(Field(field)["position"]);
    EXPECT_FALSE(Shows("Water")) << "watering offered (and charged) again";
    EXPECT_TRUE(Shows("HarvestAds")) << "the video is still on offer";
    EXPECT_EQ(State()["player"]["posture"], "tuoinuoc") << "the farmer picks the can up again";
    CrossTiles(field);
    Wait(1.5);
    EXPECT_EQ(Field(field)["status"], "havest") << "every tile watered ends the growth";
    EXPECT_EQ(State()["gem"], gems - paid);
}

TEST_F(FirstLoopScenario, TilesSownBeforeARestartKeepTheirCropAndCountOnce) {
    const std::string field = "Field_Wheat_1";
    PastTheStartVideo();
    WalkTo(Field(field)["position"]);
    Press("Harvest");
    CrossTiles(field);
    Press("Seed");
    // The harvest ended on the last tile; sow it and the two beside it in its row.
    const json tiles = Field(field)["tiles"];
    for (int i = 5; i >= 3; --i) WalkTo(tiles[i]["position"]);
    Do({{"cmd", "frames"}, {"n", 3}});
    ASSERT_EQ(State()["missionProgress"]["count"], 3);
    ASSERT_EQ(Count(field, true), 3);

    Do({{"cmd", "restart"}});
    PastTheStartVideo();
    EXPECT_EQ(Field(field)["status"], "free");
    EXPECT_EQ(Count(field, true), 3) << "the restart wiped the sown tiles";
    WalkTo(tiles[5]["position"]);
    ASSERT_TRUE(Shows("Seed"));
    Press("Seed");
    for (int i = 5; i >= 3; --i) WalkTo(tiles[i]["position"]);  // already sown: nothing to count
    Do({{"cmd", "frames"}, {"n", 3}});
    EXPECT_EQ(State()["missionProgress"]["count"], 3);
    CrossTiles(field);
    EXPECT_EQ(Field(field)["status"], "growing");
    EXPECT_EQ(State()["mission"], 1);
    EXPECT_EQ(Do({{"cmd", "get"}, {"key", "CountMission0"}})["value"], 6) << "a tile counted twice";
}

}  // namespace
