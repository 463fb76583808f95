// The ad service's contract, on a network the test answers by hand: the user
// name, "AllAdCount", the pending callback (at most once, only on a reward,
// the latest request wins), load and reload, and the full-screen video on
// request and on its 120-second timer.
#include <gtest/gtest.h>

#include "FakeAdNetwork.h"
#include "core/PlayerPrefSave.h"
#include "platform/ads/AdSettings.h"
#include "platform/base/Log.h"
#include "rewards/AdController.h"
#include "support/EngineFixture.h"

namespace {

using tb::AdKind;

// The engine, store and clock come from EngineFixture, while the fake network and settings live
// here and are lent to the engine by pointer. That split of ownership decides the order of
// teardown.
struct AdControllerTest : test::EngineFixture, ::testing::Test {
    test::FakeAdNetwork fake;
    tb::AdSettings settings;
    std::vector<bool> results;  // flags the rewarded callbacks received

    // Every test begins with one game already started, so the fake has recorded one initialization
    // before the test body runs.
    AdControllerTest() { StartGame(); }
    // The game ends before the fake network it uses goes away.
    ~AdControllerTest() override { engine.reset(); }

    // A game with the controller in its start scene (a fresh engine on the
    // same store: the next start of the game).
    void StartGame(bool withNetwork = true) {
        // The old engine goes first because assigning over it would build the new one while the
        // old controller was still registered.
        engine.reset();
        engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 1234});
        if (withNetwork) engine->SetService<tb::AdNetwork>(&fake);
        engine->SetService<tb::AdSettings>(&settings);
        engine->scenes().RegisterScene(
            0, "Start", [](tb::Scene& s) { s.CreateObject("AdController").AddComponent<AdController>(); });
        engine->scenes().LoadScene(0);
    }
    // Valid only while a controller exists. Tests that expect none ask Instance() directly.
    AdController& Ads() { return *AdController::Instance(); }
    // Start-up finished and one video of each kind loaded.
    void Ready() {
        fake.FinishStart(true);
        fake.Fill(AdKind::Reward);
        fake.Fill(AdKind::FullScreen);
    }
    std::function<void(bool)> Record() {
        return [this](bool ok) { results.push_back(ok); };
    }
    // Needs at least one show to have happened. The listener stays reachable after the video
    // closes, which the tests of repeated and late reports make use of.
    tb::AdInteractionListener& Shown() {
        auto* l = fake.ListenerOf(tb::AdVideo{fake.shows.back()});
        EXPECT_NE(l, nullptr);
        return *l;
    }
};

TEST_F(AdControllerTest, FirstStartStoresAUserNameThatLaterStartsKeep) {
    const std::string name = store.GetText("Username", "");
    ASSERT_EQ(name.size(), 8u);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    EXPECT_GE(store.flushCount(), 1);
    EXPECT_EQ(Ads().userName, name);

    // The same store carries over, so the second game must find the name and not create another.
    StartGame();
    EXPECT_EQ(store.GetText("Username", ""), name);
    EXPECT_EQ(Ads().userName, name);

    store.SetText("Username", "");  // an empty name counts as none
    StartGame();
    EXPECT_EQ(Ads().userName.size(), 8u);
    EXPECT_EQ(store.GetText("Username", ""), Ads().userName);
}

TEST_F(AdControllerTest, StartUpConfiguresTheNetworkAndLoadsBothKindsWhateverTheOutcome) {
    settings.applicationId = "1234567";
    settings.applicationName = "Farm";
    settings.rewardSlotId = "111111111";
    settings.fullScreenSlotId = "222222222";
    // Clears what the constructor's start recorded, so the counts below belong to the next start
    // alone. Assigning in place keeps the address that the running engine already holds.
    fake = test::FakeAdNetwork{};
    StartGame();
    EXPECT_EQ(fake.initializeCalls, 1);
    EXPECT_EQ(fake.config.appId, "1234567");
    EXPECT_EQ(fake.config.appName, "Farm");
    EXPECT_TRUE(fake.config.useMediation);
    EXPECT_FALSE(fake.config.debug);
    EXPECT_EQ(fake.config.themeStatus, 0);
    EXPECT_TRUE(fake.config.allowShowNotify);
    EXPECT_FALSE(fake.config.supportMultiProcess);
    EXPECT_EQ(fake.config.directDownloadNetworkTypes, (std::vector<int>{4, 3, 5}));
    EXPECT_FALSE(fake.config.privacy.mayUsePhoneState);
    EXPECT_TRUE(fake.config.privacy.mayUseAudioRecording);
    EXPECT_TRUE(fake.config.privacy.mayUseLocation);
    ASSERT_EQ(fake.startCallbacks.size(), 1u);
    EXPECT_TRUE(fake.loads.empty());  // loading starts from the start callback

    // A failed start must still request both kinds, the rewarded one first. The index checks below
    // depend on that order.
    fake.FinishStart(false);
    ASSERT_EQ(fake.loads.size(), 2u);
    EXPECT_EQ(fake.loads[0].kind, AdKind::Reward);
    EXPECT_EQ(fake.loads[0].slot.slotId, "111111111");
    EXPECT_EQ(fake.loads[1].kind, AdKind::FullScreen);
    EXPECT_EQ(fake.loads[1].slot.slotId, "222222222");
    for (const auto& l : fake.loads) {
        EXPECT_EQ(l.slot.userId, Ads().userName);
        EXPECT_EQ(l.slot.orientation, tb::AdOrientation::Vertical);
        EXPECT_TRUE(l.slot.mediationSlot.empty());
    }
}

TEST_F(AdControllerTest, ARewardCountsTheVideoBeforeTheCallbackAndPassesTheFlag) {
    for (bool valid : {true, false}) {
        fake = test::FakeAdNetwork{};
        // Starts from 4 so that the expected 5 proves an increment of the stored value. A report
        // with a false flag counts as well: both rounds end at 5.
        store.SetInt("AllAdCount", 4);
        StartGame();
        Ready();
        // Not a possible count, so it would show that the callback had not run.
        int countSeen = -1;
        const int flushesBefore = store.flushCount();
        Ads().ShowRewardAd([&](bool ok) {
            countSeen = AdController::LoadAllAdCount();
            results.push_back(ok);
        });
        ASSERT_EQ(fake.shows.size(), 1u);
        Shown().OnRewardArrived(valid, 0, "");
        EXPECT_EQ(results.back(), valid);
        EXPECT_EQ(countSeen, 5) << "the count already includes the video just watched";
        EXPECT_EQ(store.GetInt("AllAdCount", 0), 5);
        EXPECT_GT(store.flushCount(), flushesBefore);
        EXPECT_FALSE(Ads().isEnded);
    }
}

TEST_F(AdControllerTest, WithNoVideoLoadedTheCallbackNeverRuns) {
    fake.FinishStart(true);  // the rewarded load is requested but never answered
    std::vector<std::string> errors;
    auto previous = tb::Log::SetSink([&](tb::LogLevel level, std::string_view line) {
        if (level == tb::LogLevel::Error) errors.emplace_back(line);
    });
    Ads().ShowRewardAd(Record());
    // The sink writes to the local `errors`, so it is taken out as soon as the attempt is over.
    tb::Log::SetSink(previous);
    // Well short of the 120-second countdown, so no timed video can add a show to the empty list
    // checked next.
    Seconds(30);
    EXPECT_TRUE(fake.shows.empty());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(store.GetInt("AllAdCount", 0), 0);
    EXPECT_EQ(fake.Count(AdKind::Reward), 1);  // no load requested by the attempt
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("must be loaded first"), std::string::npos);
}

TEST_F(AdControllerTest, OnlyTheLastRequestIsAnsweredAndOnlyOnce) {
    Ready();
    std::vector<std::string> calls;
    // The second request replaces the callback of the first, which is then never told anything.
    // The count follows answered callbacks: two reports arrive, but it rises to 1.
    Ads().ShowRewardAd([&](bool) { calls.push_back("first"); });
    Ads().ShowRewardAd([&](bool) { calls.push_back("second"); });
    Shown().OnRewardArrived(true, 0, "");
    Shown().OnRewardArrived(true, 0, "");  // a repeated report finds no pending callback
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    EXPECT_EQ(store.GetInt("AllAdCount", 0), 1);
}

TEST_F(AdControllerTest, ClosingWithoutARewardDropsTheCallbackAndLoadsTheNextVideo) {
    Ready();
    // Copied before showing because closing empties `rewardAd`, and the id is needed afterwards to
    // check the disposal.
    const tb::AdVideo shown = Ads().rewardAd;
    Ads().ShowRewardAd(Record());
    Shown().OnSkipped();
    // Skipping does not settle the request; the close does. It drops the callback, releases the
    // video and asks for the next, which makes two rewarded loads with the one from start-up.
    Shown().OnClosed(false);
    Shown().OnRewardArrived(true, 0, "");  // too late: nothing is pending any more
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(store.GetInt("AllAdCount", 0), 0);
    EXPECT_TRUE(fake.IsDisposed(shown));
    EXPECT_FALSE(Ads().rewardAd);
    EXPECT_EQ(fake.Count(AdKind::Reward), 2);

    // The reloaded video serves the next request: reward, then close.
    fake.Fill(AdKind::Reward);
    Ads().ShowRewardAd(Record());
    Shown().OnRewardArrived(true, 0, "");
    Shown().OnClosed(true);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(fake.Count(AdKind::Reward), 3);
}

TEST_F(AdControllerTest, AFailedRewardedLoadIsNotRetried) {
    fake.FinishStart(true);
    fake.Refuse(AdKind::Reward);
    Ads().ShowRewardAd(Record());
    // Runs past the 120-second timer, which shows that the timer's full-screen requests do not
    // bring a rewarded retry with them.
    Seconds(200);
    EXPECT_EQ(fake.Count(AdKind::Reward), 1);
    EXPECT_TRUE(results.empty());
}

TEST_F(AdControllerTest, MidGameVideoShowsWhenHeldAndOtherwiseLoads) {
    fake.FinishStart(true);
    // Start-up made one full-screen request and these two calls add one each, hence 3. Nothing is
    // shown later on behalf of a call that found no video.
    Ads().ShowMidGameAd();  // nothing held: one more request
    Ads().ShowMidGameAd();
    EXPECT_EQ(fake.Count(AdKind::FullScreen), 3);
    EXPECT_TRUE(fake.shows.empty());

    // Several requests are open, so two videos can arrive in a row. The controller keeps the
    // newest and must dispose of the one it held.
    const tb::AdVideo first = fake.Fill(AdKind::FullScreen);
    const tb::AdVideo second = fake.Fill(AdKind::FullScreen);
    EXPECT_TRUE(fake.IsDisposed(first)) << "a replaced video is released";
    EXPECT_EQ(Ads().fullScreenVideoAd, second);

    // Uses up part of the countdown. Without it, finding 120 after the show would not prove a
    // restart.
    Seconds(30);
    Ads().ShowMidGameAd();  // a customer paid
    EXPECT_EQ(fake.shows, std::vector<uint64_t>{second.id});
    EXPECT_FLOAT_EQ(Ads().countdownTime, 120.0f);
    Shown().OnClosed(true);
    EXPECT_TRUE(fake.IsDisposed(second));
    EXPECT_FALSE(Ads().fullScreenVideoAd);
    EXPECT_EQ(fake.Count(AdKind::FullScreen), 4);
}

TEST_F(AdControllerTest, TimedVideoComesEvery120SecondsAndWaitsForOneToArrive) {
    fake.FinishStart(true);
    Seconds(119.9);
    EXPECT_EQ(fake.Count(AdKind::FullScreen), 1);
    // Countdown over and nothing held: a request every frame until one arrives.
    Seconds(0.5);
    // The number of requests so far depends on how many frames ran past the deadline, so the test
    // measures the growth: ten frames, ten requests.
    const int asked = fake.Count(AdKind::FullScreen);
    Frames(10);
    EXPECT_EQ(fake.Count(AdKind::FullScreen), asked + 10);
    EXPECT_TRUE(fake.shows.empty());

    const tb::AdVideo video = fake.Fill(AdKind::FullScreen);
    // The countdown is already over, so the arriving video is shown in the next frame, not after
    // another full interval.
    Frames(1);
    EXPECT_EQ(fake.shows, std::vector<uint64_t>{video.id});
    EXPECT_NEAR(Ads().countdownTime, 120.0f, 0.02f);

    Shown().OnClosed(true);
    fake.Fill(AdKind::FullScreen);
    // The new interval runs from the last show: 119 s is still too early, and 1.1 s more passes
    // 120.
    Seconds(119.0);
    EXPECT_EQ(fake.shows.size(), 1u);
    Seconds(1.1);
    EXPECT_EQ(fake.shows.size(), 2u);
}

TEST_F(AdControllerTest, AShownMidGameVideoRestartsTheTimer) {
    Ready();
    // Leaves 20 s on the timer. Had the show not restarted it, the timed video would come within
    // the 119 s waited below.
    Seconds(100);
    Ads().ShowMidGameAd();  // a customer paid
    Shown().OnClosed(true);
    // Answers the reload made on closing, so a video is held when the countdown ends and the
    // timing alone decides the show.
    fake.Fill(AdKind::FullScreen);
    Seconds(119);
    EXPECT_EQ(fake.shows.size(), 1u);
    Seconds(1.1);
    EXPECT_EQ(fake.shows.size(), 2u);
}

TEST_F(AdControllerTest, OneControllerAtATime) {
    AdController* first = AdController::Instance();
    tb::GameObject& extra = engine->scenes().GetActiveScene()->CreateObject("AdController (2)");
    // The extra controller must neither replace the instance nor initialize the network again. It
    // is gone from the scene only after the next frame.
    extra.AddComponent<AdController>();
    EXPECT_EQ(AdController::Instance(), first);
    EXPECT_EQ(fake.initializeCalls, 1);
    Frames(1);
    EXPECT_EQ(engine->scenes().Find("AdController (2)"), nullptr);  // it removed itself
    EXPECT_EQ(AdController::Instance(), first);

    // Destroying the real controller clears the instance, so a later scene can bring a new one.
    engine->scenes().Destroy(first->gameObject());
    Frames(1);
    EXPECT_EQ(AdController::Instance(), nullptr);
}

TEST_F(AdControllerTest, WithoutANetworkNothingIsShownAndNothingBreaks) {
    // Replaces the constructor's game with one that has no network service. The user name is still
    // created, since it does not depend on the network.
    StartGame(false);
    Ads().ShowRewardAd(Record());
    Seconds(125);  // the timed video finds nothing to load from
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(Ads().userName.size(), 8u);
}

TEST_F(AdControllerTest, ResetAllAdCountStoresZeroAndFlushes) {
    AdController::SaveAllAdCount();
    // SaveAllAdCount adds one and returns the new total, so the second call on an empty store
    // gives 2.
    EXPECT_EQ(AdController::SaveAllAdCount(), 2);
    const int flushes = store.flushCount();
    AdController::ResetAllAdCount();
    // The fallback of -1 tells a stored zero from a key that was removed.
    EXPECT_EQ(store.GetInt("AllAdCount", -1), 0);
    EXPECT_EQ(AdController::LoadAllAdCount(), 0);
    EXPECT_GT(store.flushCount(), flushes);
}

}  // namespace
