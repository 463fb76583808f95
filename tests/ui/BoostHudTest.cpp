// The rain and auto-harvest buttons of the heads-up display and their offer
// popups, in a whole headless game: the badge, the minute of rest after a
// boost, the pulse, and the watch-video path (granted, already running,
// not watched to the end).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GameFixture.h"
#include "core/DataManager.h"
#include "core/PlayerPrefSave.h"
#include "farm/AutoHarvestManager.h"
#include "farm/WeatherManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "rewards/AdController.h"
#include "ui/AudioManager.h"
#include "ui/BoostButton.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"

namespace {

using Observer::EventDispatcher;
using Observer::EventID;

// One boost as the tests see it.
struct Boost {
    const char* name;
    const char* button;  // path of the HUD button
    const char* offer;   // path of the offer popup
    std::function<void(float)> post;
    std::function<bool()> running;
    std::function<float()> secondsLeft;
};

const Boost kBoosts[] = {
    {"rain", "Canvas/UIMain/FarmRight/BtnRain", "Canvas/UIRain",
     [](float t) { EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(t); },
     [] { return WeatherManager::instance && WeatherManager::instance->isRaining; },
     [] { return WeatherManager::instance ? WeatherManager::instance->time : -1.0f; }},
    {"auto-harvest", "Canvas/UIMain/FarmRight/BtnHarvest", "Canvas/UIHarvest",
     [](float t) { EventDispatcher::Instance().PostEvent<EventID::OnAutoHarvestTimeChanged>(t); },
     [] { return AutoHarvestManager::instance && AutoHarvestManager::instance->isAuto; },
     [] { return AutoHarvestManager::instance ? AutoHarvestManager::instance->time : -1.0f; }},
};

struct BoostHudTest : uitest::GameFixture {
    // After the tutorial and at level 6, so both buttons are on the farm;
    // past the managers' start-up check (2 s after the farm starts).
    void StartFarm() {
        store.SetInt("IdMissionCurrent", 9);
        store.SetInt("LevelCurrent", 6);
        StartGame();
        SkipLoading();
        game->Seconds(1.0);
    }
    tb::GameObject& Object(const std::string& path) {
        tb::GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool Interactable(const Boost& b) { return Object(b.button).GetComponent<tb::Button>()->interactable; }
    bool BadgeShown(const Boost& b) { return Object(std::string(b.button) + "/Countdown").activeSelf(); }
    std::string Badge(const Boost& b) {
        return Object(std::string(b.button) + "/Countdown/Text").GetComponent<tb::Text>()->text;
    }
    // The largest scale the button reaches over some seconds of play.
    float LargestScale(const Boost& b, double seconds) {
        float largest = 0.0f;
        for (int frame = 0; frame < int(seconds * 60.0); ++frame) {
            game->Frames(1);
            largest = std::max(largest, Object(b.button).transform().localScale().x);
        }
        return largest;
    }
    // The rewarded video's answer, as the ad service gives it.
    void AnswerVideo(bool watched) {
        AdController* ads = AdController::Instance();
        ASSERT_NE(ads, nullptr);
        ASSERT_TRUE(ads->isEnded) << "no rewarded video was asked for";
        auto callback = std::move(ads->isEnded);
        ads->isEnded = nullptr;
        callback(watched);
    }
    void OpenOffer(const Boost& b) {
        Click(b.button);
        game->Seconds(0.6);
        ASSERT_FLOAT_EQ(Object(b.offer).GetComponent<tb::CanvasGroup>()->alpha, 1.0f);
    }
};

TEST_F(BoostHudTest, TheBadgeCountsDownAndTheButtonRestsAMinuteAfterTheBoost) {
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        StartFarm();
        // The managers found nothing saved and posted 0: ready to offer.
        EXPECT_TRUE(Object(b.button).activeInHierarchy());
        EXPECT_TRUE(Interactable(b));
        EXPECT_FALSE(BadgeShown(b));

        b.post(90.0f);
        EXPECT_TRUE(BadgeShown(b));
        EXPECT_EQ(Badge(b), "90s");
        EXPECT_FALSE(Interactable(b));
        b.post(89.7f);
        EXPECT_EQ(Badge(b), "89s");
        game->Seconds(0.8);                           // a pulse under way ends
        EXPECT_FLOAT_EQ(LargestScale(b, 8.0), 1.0f);  // and no new one starts while counting

        b.post(0.0f);
        EXPECT_FALSE(Object(b.button).activeSelf());
        EXPECT_FALSE(BadgeShown(b));
        EXPECT_TRUE(Interactable(b));
        b.post(0.0f);  // a second 0 is no second ending
        game->Seconds(59.0);
        EXPECT_FALSE(Object(b.button).activeSelf());
        game->Seconds(1.1);
        EXPECT_TRUE(Object(b.button).activeSelf());
        EXPECT_GT(LargestScale(b, 7.1), 1.1f);  // pulsing again
    }
}

// The display shows its buttons again on every farm load and on a level-up;
// neither may bring a resting button back before its minute is over.
TEST_F(BoostHudTest, TheMinuteOfRestOutlastsAFarmReloadAndALevelUp) {
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        StartFarm();
        b.post(90.0f);
        b.post(0.0f);
        const double ended = engine().time().time();
        ASSERT_FALSE(Object(b.button).activeSelf());

        Click("Canvas/UIMain/FarmRight/BtnDecor");
        SkipLoading();
        Click("Canvas/UIMain/DecorBar/BtnBackFarm");
        SkipLoading();
        EXPECT_TRUE(Object("Canvas/UIMain/FarmRight").activeInHierarchy());
        EXPECT_FALSE(Object(b.button).activeSelf()) << "back on the farm";

        const int level = PlayerPrefSave::LevelCurrent();
        EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(
            DataManager::instance->LevelRecord(level).expNeed);
        ASSERT_EQ(PlayerPrefSave::LevelCurrent(), level + 1);
        EXPECT_FALSE(Object(b.button).activeSelf()) << "after a level-up";

        const double left = 60.0 - (engine().time().time() - ended);
        ASSERT_GT(left, 1.0) << "the round trip took the whole rest";
        game->Seconds(left - 0.5);
        EXPECT_FALSE(Object(b.button).activeSelf());
        game->Seconds(0.6);
        EXPECT_TRUE(Object(b.button).activeSelf());
    }
}

TEST_F(BoostHudTest, AZeroWithNoBoostCountedLeavesTheButtonInPlace) {
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        StartFarm();
        b.post(0.0f);
        b.post(-1.0f);
        EXPECT_TRUE(Object(b.button).activeSelf());
        EXPECT_TRUE(Interactable(b));
        EXPECT_FALSE(BadgeShown(b));
    }
}

TEST_F(BoostHudTest, TheButtonPulsesAtItsOwnPeriod) {
    StartFarm();
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        const float period = Object(b.button).GetComponent<BoostButton>()->pulsePeriod;
        EXPECT_GE(period, BoostButton::kPulseMinPeriod);
        EXPECT_LE(period, BoostButton::kPulseMaxPeriod);
    }
    // A pulse grows past 1.15, is back at 1 within 0.8 s, and the next one
    // comes one period after the last.
    const Boost& rain = kBoosts[0];
    const float period = Object(rain.button).GetComponent<BoostButton>()->pulsePeriod;
    auto scale = [&] { return Object(rain.button).transform().localScale().x; };
    int frames = 0;
    while (scale() <= 1.15f && frames < 8 * 60) {
        game->Frames(1);
        ++frames;
    }
    ASSERT_GT(scale(), 1.15f) << "no pulse within 8 s";
    game->Seconds(0.8);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FLOAT_EQ(LargestScale(rain, period - 1.2), 1.0f);
    EXPECT_GT(LargestScale(rain, 0.8), 1.05f);
}

TEST_F(BoostHudTest, AWatchedVideoStartsTheBoostForNinetySeconds) {
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        StartFarm();
        OpenOffer(b);
        Click(std::string(b.offer) + "/Popup/BtnWatch");
        EXPECT_EQ(AudioManager::instance->sourceSound->LastPlay()->clip.Name(), "sfx_02");
        AnswerVideo(true);
        EXPECT_TRUE(b.running());
        EXPECT_FLOAT_EQ(b.secondsLeft(), 90.0f);
        EXPECT_EQ(Badge(b), "90s");
        EXPECT_FALSE(Object(b.offer).GetComponent<tb::CanvasGroup>()->blocksRaycasts);  // hiding
        game->Seconds(1.0);
        EXPECT_EQ(Badge(b), "89s");
        EXPECT_FALSE(tb::ClickElement(game->ui(), b.button).ok);  // no second offer while it runs
    }
}

TEST_F(BoostHudTest, AVideoForABoostAlreadyRunningGrantsNothingMore) {
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        StartFarm();
        OpenOffer(b);  // opened before the boost started elsewhere
        if (b.name == std::string("rain")) {
            WeatherManager::instance->StartRain(30.0f);
        } else {
            AutoHarvestManager::instance->StartAutoHarvest(30.0f);
        }
        game->Seconds(1.0);
        Click(std::string(b.offer) + "/Popup/BtnWatch");
        AnswerVideo(true);
        EXPECT_FLOAT_EQ(b.secondsLeft(), 29.0f);
        EXPECT_EQ(Badge(b), "29s");
    }
}

TEST_F(BoostHudTest, AVideoNotWatchedToTheEndShowsTheNoticeAndStartsNothing) {
    for (const Boost& b : kBoosts) {
        SCOPED_TRACE(b.name);
        StartFarm();
        OpenOffer(b);
        Click(std::string(b.offer) + "/Popup/BtnWatch");
        AnswerVideo(false);
        EXPECT_FALSE(b.running());
        EXPECT_EQ(NotiManager::instance->txtDes->text, LanguageManager::instance->GetValueLanguage(34));
        EXPECT_TRUE(Object(b.offer).GetComponent<tb::CanvasGroup>()->blocksRaycasts);  // still offered
        Click(std::string(b.offer) + "/Popup/BtnClose");
        EXPECT_FALSE(Object(b.offer).GetComponent<tb::CanvasGroup>()->blocksRaycasts);
    }
}

}  // namespace
