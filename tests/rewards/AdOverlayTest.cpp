// The video overlay as a player meets it: while the network shows a video
// the overlay covers the game and takes the pointer, counts down, shows the
// earned badge at the end of a rewarded video and closes through its close
// button, which only appears when the network allows it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "app/Game.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "rewards/AdController.h"
#include "rewards/AdOverlay.h"
#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

struct AdOverlayTest : PlayedGame {
    std::vector<bool> results;

    void SetUp() override {
        PlayedGame::SetUp();
        store.SetInt("Language", 0);
        Play(5);
    }
    // The reply as it is, failures included.
    json Do(const std::string& line) { return Execute(line); }
    json Wait(double seconds) { return Do(json{{"cmd", "wait"}, {"seconds", seconds}}.dump()); }
    json Click(const std::string& path) { return Do(json{{"cmd", "click"}, {"path", path}}.dump()); }
    tb::Engine& engine() { return automation->game().engine(); }
    tb::SimulatedAdNetwork& network() { return *engine().GetService<tb::SimulatedAdNetwork>(); }
    AdOverlay& overlay() {
        tb::GameObject* canvas = engine().scenes().GetSceneByBuildIndex(0)->FindRoot("CanvasAds");
        return *canvas->Find("UIAdOverlay")->GetComponent<AdOverlay>();
    }
    std::string Countdown() { return overlay().txtCountdown->text; }
    float Alpha() { return overlay().gameObject().GetComponent<tb::CanvasGroup>()->alpha; }
};

TEST_F(AdOverlayTest, ARewardedVideoCountsDownEarnsAndClosesFromItsButton) {
    Wait(8.0);  // past the full-screen video that follows the farm load
    EXPECT_FALSE(overlay().IsShowing());
    EXPECT_EQ(Alpha(), 0.0f);
    network().SetPolicy(tb::AdPolicy::Interactive);
    AdController::Instance()->ShowRewardAd([this](bool ok) { results.push_back(ok); });
    Wait(0.5);
    ASSERT_TRUE(overlay().IsShowing());
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(Countdown(), "Reward in 15s");
    EXPECT_FALSE(overlay().btnClose->activeSelf());
    EXPECT_FALSE(overlay().earned->activeSelf());
    // The game underneath gets no press while the video plays.
    EXPECT_EQ(Click("CanvasAds/UIAdOverlay/BtnClose")["ok"], false);

    Wait(15.0);
    EXPECT_EQ(results, std::vector<bool>{true});  // the reward comes at the end, before any close
    EXPECT_TRUE(overlay().IsShowing());           // and the viewer closes it
    EXPECT_TRUE(overlay().earned->activeSelf());
    EXPECT_TRUE(overlay().btnClose->activeSelf());
    EXPECT_EQ(Countdown(), "");

    EXPECT_EQ(Click("CanvasAds/UIAdOverlay/BtnClose"), json::parse(R"({"ok":true})"));
    Wait(0.2);
    EXPECT_FALSE(overlay().IsShowing());
    EXPECT_FALSE(network().Overlay().showing);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(AdOverlayTest, AFullScreenVideoOffersItsCloseAfterAFewSeconds) {
    network().SetPolicy(tb::AdPolicy::Interactive);
    Wait(2.0);  // the farm has loaded and its full-screen video is on screen
    ASSERT_TRUE(overlay().IsShowing());
    EXPECT_EQ(network().Overlay().kind, tb::AdKind::FullScreen);
    EXPECT_NE(Countdown().find("Close in"), std::string::npos) << Countdown();
    EXPECT_FALSE(overlay().btnClose->activeSelf());
    Wait(network().Overlay().closeIn + 0.1);
    EXPECT_TRUE(overlay().btnClose->activeSelf());
    EXPECT_FALSE(overlay().earned->activeSelf());  // nothing is earned from a full-screen video
    EXPECT_EQ(Click("CanvasAds/UIAdOverlay/BtnClose")["ok"], true);
    Wait(0.2);
    EXPECT_FALSE(overlay().IsShowing());
}

TEST(AdOverlayText, CountsWholeSecondsUpAndIsEmptyAtZero) {
    EXPECT_EQ(AdOverlay::CountdownText(true, 14.2f), "Reward in 15s");  // no language service: English
    EXPECT_EQ(AdOverlay::CountdownText(false, 0.4f), "Close in 1s");
    EXPECT_EQ(AdOverlay::CountdownText(true, 0.0f), "");
}

}  // namespace
