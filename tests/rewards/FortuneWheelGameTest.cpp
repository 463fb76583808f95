// The fortune wheel as a player meets it, through the automation interface:
// a spin for a video pays the sector it stops on into the save, the wheel
// takes no press while it turns, and the free spin comes back ten minutes
// of clock time after its use, across a restart, whatever "TimeSpinWheel"
// holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "platform/clock/DateTimeText.h"
#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

constexpr const char* kOpen = "Canvas/UIMain/FarmLeft/BtnWheel";
constexpr const char* kHudWait = "Canvas/UIMain/FarmLeft/BtnWheel/Countdown/Text";
constexpr const char* kSpin = "Canvas/UIFortuneWheel/Popup/Buttons/BtnSpin";
constexpr const char* kFree = "Canvas/UIFortuneWheel/Popup/Buttons/BtnFree";
constexpr const char* kFreeLabel = "Canvas/UIFortuneWheel/Popup/Buttons/BtnFree/Label";
constexpr const char* kClose = "Canvas/UIFortuneWheel/Popup/BtnClose";

struct WheelGame : PlayedGame {
    // A save past the tutorial (the wheel button shows) at level 3.
    void Start() {
        store.SetInt("CountPlayGame", 3);
        store.SetInt("LevelCurrent", 3);
        store.SetInt("IdMissionCurrent", 9);
        store.SetInt("Language", 0);
        Play(8);
        Arrive();
    }
    json Element(const std::string& path) {
        const json ui = Do(R"({"cmd":"ui"})");
        for (const json& e : ui["elements"])
            if (e["path"] == path) return e;
        return nullptr;
    }
    bool Clickable(const std::string& path) { return Execute(json{{"cmd", "click"}, {"path", path}})["ok"] == true; }
    json Wheel() { return State()["wheel"]; }
    json Saved(const std::string& key) { return Do(json{{"cmd", "get"}, {"key", key}}); }
    void OpenWheel() {
        Do({{"cmd", "click"}, {"path", kOpen}});
        Wait(1.0);
        ASSERT_EQ(Wheel()["open"], true);
    }
    // Waits for the spin to end (a 4-second turn), at most 10 s.
    void WaitForStop() {
        for (int i = 0; i < 100 && Wheel()["spinning"] == true; ++i) Wait(0.1);
    }
};

}  // namespace

TEST_F(WheelGame, ASpinForAVideoPaysTheSectorItStopsOnAndLocksTheWheelWhileItTurns) {
    Start();
    OpenWheel();
    const json before = State();
    Do({{"cmd", "click"}, {"path", kSpin}});
    for (int i = 0; i < 40 && State()["ad"]["showing"] == false; ++i) Wait(0.1);
    ASSERT_EQ(State()["ad"]["kind"], "reward");
    for (int i = 0; i < 400 && Wheel()["spinning"] == false; ++i) Wait(0.1);
    ASSERT_EQ(Wheel()["spinning"], true) << "the watched video starts a spin";
    EXPECT_EQ(State()["freeGemShop"]["videos"], 1);

    // While it turns: no spin, no free spin, no close, and Escape closes nothing.
    Wait(1.0);
    EXPECT_FALSE(Clickable(kSpin));
    EXPECT_FALSE(Clickable(kFree));
    EXPECT_FALSE(Clickable(kClose));
    Do(R"({"cmd":"key","key":"Escape"})");
    EXPECT_EQ(Wheel()["open"], true);
    EXPECT_EQ(State()["gold"], before["gold"]) << "nothing is paid before the wheel stops";

    WaitForStop();
    ASSERT_EQ(Wheel()["spinning"], false);
    const json after = State();
    const double gold = after["gold"].get<double>() - before["gold"].get<double>();
    const double gem = after["gem"].get<double>() - before["gem"].get<double>();
    // The shipped sectors at level 3: gold base x 5, gems as they are.
    const std::set<double> goldPrizes = {500, 1000, 250, 2500}, gemPrizes = {5, 10, 2, 20};
    EXPECT_TRUE((goldPrizes.count(gold) == 1 && gem == 0) || (gemPrizes.count(gem) == 1 && gold == 0))
        << "paid " << gold << " gold and " << gem << " gems";
    // The prize is in the saved key of its currency.
    const char* key = gold > 0 ? "Gold" : "Gem";
    EXPECT_EQ(Saved(key)["value"], after[gold > 0 ? "gold" : "gem"].dump());

    // On the frame the prize is paid the wheel answers again.
    EXPECT_TRUE(Clickable(kClose));
    Wait(1.0);
    EXPECT_EQ(Wheel()["open"], false);
}

TEST_F(WheelGame, TheFreeSpinComesBackTenMinutesAfterItsUseAcrossARestart) {
    Start();
    ASSERT_EQ(Wheel()["freeSpin"], true);
    EXPECT_EQ(Element(kHudWait)["text"], "Free");
    OpenWheel();
    Do({{"cmd", "click"}, {"path", kFree}});
    EXPECT_EQ(Wheel()["spinning"], true) << "a free spin needs no video";
    const json saved = Saved("TimeSpinWheel");
    ASSERT_EQ(saved["present"], true);
    EXPECT_EQ(saved["value"], tb::FormatDateTime(clock.Now())) << "the moment of use, as date-time text";
    WaitForStop();
    EXPECT_EQ(Wheel()["freeSpin"], false);
    EXPECT_EQ(Wheel()["freeSpinIn"], 600);

    Do(R"({"cmd":"restart"})");
    Do(R"({"cmd":"clock","seconds":540})");
    Arrive();
    EXPECT_EQ(Wheel()["freeSpinIn"], 60) << "the wait runs on the clock, also while the game is closed";
    EXPECT_EQ(Element(kHudWait)["text"], "01:00");
    OpenWheel();
    EXPECT_EQ(Element(kFreeLabel)["text"], "01:00");
    EXPECT_FALSE(Clickable(kFree));

    Do(R"({"cmd":"clock","seconds":60})");
    Wait(1.0);
    EXPECT_EQ(Wheel()["freeSpin"], true);
    EXPECT_EQ(Element(kFreeLabel)["text"], "Free");
    EXPECT_TRUE(Clickable(kFree));
    EXPECT_EQ(Wheel()["spinning"], true);
}

TEST_F(WheelGame, ASavedMomentThatCannotBeReadOrLiesAheadLeavesTheFreeSpinAvailable) {
    Start();
    const tb::DateTime now = clock.Now();
    struct Case {
        std::string saved;
        int waitLeft;
    };
    const Case cases[] = {
        {"", 0},
        {"yesterday at noon", 0},                                            // damaged
        {"2026-13-45T99:00:00+00:00", 0},                                    // not a moment
        {tb::FormatDateTime({now.unixSeconds + 3600, now.utcOffsetSeconds}), 0},  // the clock was set back
        {tb::FormatDateTime({now.unixSeconds - 100, now.utcOffsetSeconds}), 500},
        {tb::FormatDateTime({now.unixSeconds - 600, now.utcOffsetSeconds}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Do({{"cmd", "set"}, {"key", "TimeSpinWheel"}, {"kind", "text"}, {"value", c.saved}});
        EXPECT_EQ(Wheel()["freeSpinIn"], c.waitLeft);
        EXPECT_EQ(Wheel()["freeSpin"], c.waitLeft == 0);
        EXPECT_EQ(State()["failure"], nullptr);
    }
    // The damaged text stays in the save until the spin is used.
    Do({{"cmd", "set"}, {"key", "TimeSpinWheel"}, {"kind", "text"}, {"value", "yesterday at noon"}});
    Wait(2.0);
    EXPECT_EQ(Saved("TimeSpinWheel")["value"], "yesterday at noon");
    OpenWheel();
    Do({{"cmd", "click"}, {"path", kFree}});
    EXPECT_EQ(Saved("TimeSpinWheel")["value"], tb::FormatDateTime(clock.Now()));
    EXPECT_EQ(Wheel()["freeSpinIn"], 600);
}
