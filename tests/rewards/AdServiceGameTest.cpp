// The ad service inside the whole game, on the simulated network: the
// full-screen video after each scene load and on its timer, rewarded videos
// under each automation policy, and the automation's "ads" command and
// "ad" state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "rewards/AdController.h"
#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

struct AdServiceGameTest : PlayedGame {
    std::vector<bool> results;

    void SetUp() override {
        PlayedGame::SetUp();
        Play(11);
    }
    // The reply as it is, failures included.
    json Do(const std::string& line) { return Execute(line); }
    json Wait(double seconds) { return Do(json{{"cmd", "wait"}, {"seconds", seconds}}.dump()); }
    json Ad() { return Do(R"({"cmd":"state"})")["ad"]; }
    void Policy(const char* policy) {
        ASSERT_EQ(Do(json{{"cmd", "ads"}, {"policy", policy}}.dump()), json::parse(R"({"ok":true})"));
    }
    void WatchRewarded() {
        ASSERT_NE(AdController::Instance(), nullptr);
        AdController::Instance()->ShowRewardAd([this](bool ok) { results.push_back(ok); });
    }
};

TEST_F(AdServiceGameTest, AFullScreenVideoFollowsTheFarmLoadAndComesBackOnItsTimer) {
    EXPECT_EQ(Ad(), json::parse(R"({"showing":false,"kind":"none"})"));
    Wait(2.0);  // the farm has loaded and the loaded full-screen video is on screen
    EXPECT_EQ(Ad(), json::parse(R"({"showing":true,"kind":"interstitial"})"));
    Wait(5.0);  // watched to its end and closed
    EXPECT_EQ(Ad()["showing"], false);
    Wait(112.0);
    EXPECT_EQ(Ad()["showing"], false);
    Wait(4.0);  // 120 seconds after the last one
    EXPECT_EQ(Ad()["kind"], "interstitial");
}

TEST_F(AdServiceGameTest, RewardedVideosFollowThePolicy) {
    Wait(8.0);  // past the first full-screen video
    WatchRewarded();
    EXPECT_EQ(Ad(), json::parse(R"({"showing":true,"kind":"reward"})"));
    Wait(14.5);
    EXPECT_TRUE(results.empty());
    Wait(1.0);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Do(R"({"cmd":"get","key":"AllAdCount"})")["value"], 1);
    EXPECT_EQ(Ad()["showing"], false);

    Policy("close");
    Wait(1.0);  // the next rewarded video has loaded
    WatchRewarded();
    Wait(6.0);
    EXPECT_EQ(Ad()["showing"], false);  // closed early
    EXPECT_EQ(results.size(), 1u);      // and never called back

    Wait(1.0);
    Policy("fail");
    WatchRewarded();
    Wait(20.0);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(Do(R"({"cmd":"get","key":"AllAdCount"})")["value"], 1);

    Policy("watch");  // the video that failed to play is still there
    WatchRewarded();
    Wait(16.0);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(Do(R"({"cmd":"get","key":"AllAdCount"})")["value"], 2);
}

TEST_F(AdServiceGameTest, AdsCommandChecksItsPolicy) {
    for (const char* bad :
         {R"({"cmd":"ads"})", R"({"cmd":"ads","policy":"maybe"})", R"({"cmd":"ads","policy":3})"}) {
        json r = Do(bad);
        EXPECT_EQ(r["ok"], false) << bad;
        EXPECT_TRUE(r.contains("error")) << bad;
    }
    Policy("fail");
    Wait(3.0);  // the full-screen video after the farm load fails to play
    EXPECT_EQ(Ad()["showing"], false);
}

}  // namespace
