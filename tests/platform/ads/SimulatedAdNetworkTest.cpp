// The simulated ad network against the client contract: start-up, one load
// result per request after the configured latency, seeded fill, callbacks
// only in later frames, the overlay's countdown and close button, reward
// before close, and what each viewer policy does.
#include <gtest/gtest.h>

#include "AdJournal.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/ads/SimulatedAdService.h"
#include "platform/base/Log.h"
#include "support/EngineFixture.h"

namespace {

using tb::AdKind;
using tb::AdPolicy;
using test::JournalLoadListener;
using test::JournalShowListener;

// Runs the simulated ad network frame by frame and checks which callbacks arrive, in what order
// and in which frame. Requests go through RequestLoad and Show, which mark the time spent inside
// the network so that the journal can count any callback made before the call returns. Stepping
// frames then delivers the queued callbacks, and the tests compare the journal with the overlay's
// state. The settings here fill every request, so a load fails only where a test arranges it, and
// the two kinds differ in slot, length and close delay so that a mix-up shows.
tb::AdSettings TestSettings() {
    tb::AdSettings s;
    s.applicationId = "7654321";
    s.rewardSlotId = "100000001";
    s.fullScreenSlotId = "100000002";
    s.loadLatency = 0.5f;
    s.fillRate = 1.0f;
    s.rewardVideoLength = 15.0f;
    s.rewardCloseDelay = 5.0f;
    s.fullScreenVideoLength = 5.0f;
    s.fullScreenCloseDelay = 3.0f;
    return s;
}

// Tests share the engine and journal of the fixture, while the network is built only on first use.
struct NetworkTest : test::EngineFixture, ::testing::Test {
    tb::AdSettings settings = TestSettings();
    std::shared_ptr<test::AdJournal> journal = std::make_shared<test::AdJournal>();
    std::unique_ptr<tb::SimulatedAdNetwork> net;  // after the engine: destroyed first

    NetworkTest() { journal->engine = engine.get(); }

    // Building late lets a test change the settings first. To change them afterwards it must reset
    // net, and the next call builds a network from the new values.
    tb::SimulatedAdNetwork& Net() {
        if (!net) net = std::make_unique<tb::SimulatedAdNetwork>(*engine, settings);
        return *net;
    }
    // Initialize has to come before Start, and Start is answered one frame later. Stepping that
    // frame here also keeps the captured local valid when the answer arrives.
    void StartNetwork() {
        tb::AdConfig config;
        config.appId = settings.applicationId;
        Net().Initialize(config);
        bool done = false;
        Net().Start([&done](bool ok, const std::string&) { done = ok; });
        Frames(1);
        ASSERT_TRUE(done);
    }
    tb::AdSlot Slot(AdKind kind) const {
        tb::AdSlot slot;
        slot.slotId = kind == AdKind::Reward ? settings.rewardSlotId : settings.fullScreenSlotId;
        slot.userId = "user0001";
        return slot;
    }
    // Returns before there is a result; the caller steps frames and then reads the listener.
    std::shared_ptr<JournalLoadListener> RequestLoad(AdKind kind, const std::string& tag = "load") {
        auto l = std::make_shared<JournalLoadListener>(journal, tag);
        journal->Call([&] {
            if (kind == AdKind::Reward)
                Net().LoadRewardVideoAd(Slot(kind), l);
            else
                Net().LoadFullScreenVideoAd(Slot(kind), l);
        });
        return l;
    }
    // Steps frames until `done` holds; false after `limit` frames.
    bool FramesUntil(const std::function<bool()>& done, int limit = 3000) {
        // The condition is checked before each step and once more after the last, so a result that
        // comes in the final frame still counts.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    tb::AdVideo Loaded(AdKind kind) {
        auto l = RequestLoad(kind);
        // Waits for any result, not for a video, so a failed load ends the wait at once and is
        // reported with its code.
        EXPECT_TRUE(FramesUntil([&] { return l->results > 0; }));
        EXPECT_TRUE(l->video) << "load failed with " << l->failCode;
        Frames(1);  // and cached
        return l->video;
    }
    std::shared_ptr<JournalShowListener> Show(tb::AdVideo video, const std::string& tag = "show") {
        auto l = std::make_shared<JournalShowListener>(journal, tag);
        journal->Call([&] {
            // The listener is set before Show so that it is there for the first event.
            Net().SetInteractionListener(video, l);
            Net().Show(video);
        });
        return l;
    }
    // Takes an index, since the journal's vector may move its elements as it grows.
    std::vector<std::string> EventsSince(size_t from) const {
        return {journal->events.begin() + long(from), journal->events.end()};
    }
};

// Starting without Initialize, with another application id, and with the right one; each case gets
// its own network.
TEST_F(NetworkTest, StartAnswersOnceInALaterFrameAndNeedsTheRightApplication) {
    struct Case {
        bool initialise;
        std::string appId;
        bool expected;
    };
    for (const Case& c :
         {Case{false, "", false}, Case{true, "1111111", false}, Case{true, "7654321", true}}) {
        net.reset();
        tb::AdConfig config;
        config.appId = c.appId;
        if (c.initialise) Net().Initialize(config);
        int calls = 0;
        // Begins as the opposite of what is expected, so a callback that never comes cannot pass
        // for the right answer.
        bool result = !c.expected;
        Net().Start([&](bool ok, const std::string&) {
            ++calls;
            result = ok;
        });
        EXPECT_EQ(calls, 0) << "answered inside Start";
        // More frames than the answer needs, so a second answer would show up in the count.
        Frames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.expected) << c.appId;
        EXPECT_EQ(Net().started(), c.expected);
    }
}

TEST_F(NetworkTest, LoadsBeforeStartOrForAnotherSlotFail) {
    // Even this refusal arrives through the listener, as exactly one result.
    auto early = RequestLoad(AdKind::Reward);
    Frames(60);
    EXPECT_EQ(early->results, 1);
    EXPECT_EQ(early->failCode, tb::AdError::NotStarted);

    StartNetwork();
    // Built by hand because RequestLoad always pairs a kind with its own slot. The id is a valid
    // one, only not for this kind of load.
    auto l = std::make_shared<JournalLoadListener>(journal, "wrong");
    Net().LoadFullScreenVideoAd(Slot(AdKind::Reward), l);  // the rewarded slot id for a full-screen load
    Frames(60);
    EXPECT_EQ(l->results, 1);
    EXPECT_EQ(l->failCode, tb::AdError::UnknownSlot);
}

// A latency of 0 is the edge case: the result is due at once but must still wait for a later
// frame.
TEST_F(NetworkTest, ResultsArriveAfterTheLatencyAndNeverInTheRequestingFrame) {
    for (float latency : {0.0f, 0.5f, 2.0f}) {
        settings.loadLatency = latency;
        net.reset();
        StartNetwork();
        const double requested = engine->time().time();
        auto l = RequestLoad(AdKind::Reward);
        EXPECT_EQ(l->results, 0);
        ASSERT_TRUE(FramesUntil([&] { return l->results > 0; }));
        const double arrived = engine->time().time();
        // The small margin absorbs rounding in the summed frame times. With a latency of 0.5 the
        // result may come from 0.5 s on, but less than one and a half frames after that.
        EXPECT_GE(arrived, requested + latency - 1e-6) << latency;
        EXPECT_LT(arrived, requested + latency + kFrame * 1.5) << latency;  // in the first frame that is due
        EXPECT_GT(arrived, requested) << latency;
    }
    EXPECT_EQ(journal->synchronousCallbacks, 0);
}

TEST_F(NetworkTest, ACallbackThatLoadsAgainIsAnsweredInALaterFrame) {
    settings.loadLatency = 0.0f;
    StartNetwork();
    auto second = std::make_shared<JournalLoadListener>(journal, "second");
    auto first = RequestLoad(AdKind::Reward, "first");
    // Attaching this after the request works only because results never arrive inside the call.
    // The second load is then made from within the first one's callback.
    first->onLoaded = [&](tb::AdVideo) { Net().LoadRewardVideoAd(Slot(AdKind::Reward), second); };
    ASSERT_TRUE(FramesUntil([&] { return first->results > 0; }));
    const int64_t firstFrame = engine->time().currentFrame();
    EXPECT_EQ(second->results, 0);
    // With no latency the nested request is due immediately, yet it must be answered in exactly
    // the next frame: not while the first callbacks are being delivered, and not later.
    Frames(1);
    EXPECT_EQ(second->results, 1);
    EXPECT_EQ(engine->time().currentFrame(), firstFrame + 1);
}

// Outcomes of `count` loads on a fresh engine with `seed`, as "L" or "F".
std::string FillPattern(uint64_t seed, float fill, int count) {
    // Everything is local, so the random sequence begins afresh from the seed on each call. The
    // engine is given the store and clock and the network the engine, hence the order.
    tb::MemoryStore store;
    tb::FakeClock clock;
    tb::Engine engine(tb::EngineConfig{&store, &clock, seed});
    tb::AdSettings s = TestSettings();
    s.fillRate = fill;
    tb::SimulatedAdNetwork net(engine, s);
    tb::AdConfig config;
    config.appId = s.applicationId;
    net.Initialize(config);
    net.Start([](bool, const std::string&) {});
    // The start is answered in this frame; loads requested before it would fail as not started
    // instead of drawing a fill.
    engine.Step(1.0 / 60);
    auto journal = std::make_shared<test::AdJournal>();
    std::vector<std::shared_ptr<JournalLoadListener>> listeners;
    tb::AdSlot slot;
    slot.slotId = s.rewardSlotId;
    for (int i = 0; i < count; ++i) {
        listeners.push_back(std::make_shared<JournalLoadListener>(journal, std::to_string(i)));
        net.LoadRewardVideoAd(slot, listeners.back());
    }
    // Two seconds of frames, well past the latency of 0.5 s.
    for (int f = 0; f < 120; ++f) engine.Step(1.0 / 60);
    std::string pattern;
    for (const auto& l : listeners) {
        EXPECT_EQ(l->results, 1) << "request " << l->tag;  // exactly one result each
        // A filled request must also be cached once, and an unfilled one must fail with NoFill and
        // no other code.
        if (l->video) {
            EXPECT_EQ(journal->Count(l->tag + ":cached"), 1);
        } else {
            EXPECT_EQ(l->failCode, tb::AdError::NoFill);
        }
        pattern += l->video ? 'L' : 'F';
    }
    return pattern;
}

TEST(SimulatedAdFillTest, FillIsSeededAndOneResultComesPerRequest) {
    const std::string a = FillPattern(42, 0.5f, 200);
    EXPECT_EQ(FillPattern(42, 0.5f, 200), a);  // the same seed fills the same requests
    EXPECT_NE(FillPattern(43, 0.5f, 200), a);
    const auto filled = std::count(a.begin(), a.end(), 'L');
    // At a rate of 0.5 about 100 of 200 are filled, give or take 7, so 60 to 140 is a very wide
    // band. The seed is fixed, so the outcome does not vary between runs.
    EXPECT_GT(filled, 60);
    EXPECT_LT(filled, 140);
    EXPECT_EQ(FillPattern(7, 0.0f, 20), std::string(20, 'F'));
    EXPECT_EQ(FillPattern(7, 1.0f, 20), std::string(20, 'L'));
}

// Watch keeps the overlay up for the full 15 s; Close takes the first chance, which is the close
// delay of 5 s, and earns no reward. The reward comes before the closing event.
TEST_F(NetworkTest, EachPolicyPlaysARewardedVideoItsWay) {
    struct Case {
        AdPolicy policy;
        std::vector<std::string> events;
        double onScreen;  // seconds the overlay stays up
    };
    const Case cases[] = {
        {AdPolicy::Watch, {"show:shown", "show:completed", "show:reward", "show:closed-watched"}, 15.0},
        {AdPolicy::Close, {"show:shown", "show:skipped", "show:closed-early"}, 5.0},
    };
    StartNetwork();
    for (const Case& c : cases) {
        Net().SetPolicy(c.policy);
        const tb::AdVideo video = Loaded(AdKind::Reward);
        // Taken after the load and cache events, so the comparison covers the show alone.
        const size_t from = journal->events.size();
        const double shownAt = engine->time().time();
        Show(video);
        // The overlay is up and the video used up as soon as Show returns, although the listener
        // hears of it only later.
        EXPECT_TRUE(Net().Overlay().showing);
        EXPECT_FALSE(Net().IsLoaded(video));
        ASSERT_TRUE(FramesUntil([&] { return !Net().Overlay().showing; }));
        EXPECT_NEAR(engine->time().time() - shownAt, c.onScreen, kFrame * 1.5) << tb::AdPolicyName(c.policy);
        // The overlay goes before its last callbacks are delivered; these frames let them arrive.
        Frames(2);
        EXPECT_EQ(EventsSince(from), c.events) << tb::AdPolicyName(c.policy);
        Net().Dispose(video);
    }
    EXPECT_EQ(journal->synchronousCallbacks, 0);
    EXPECT_EQ(Net().VideoCount(), 0u);
}

TEST_F(NetworkTest, FailPolicyFailsLoadsShowsAndAVideoOnScreen) {
    StartNetwork();
    // Both videos are loaded before the policy changes, as no load succeeds under Fail.
    const tb::AdVideo kept = Loaded(AdKind::Reward);
    const tb::AdVideo onScreen = Loaded(AdKind::FullScreen);
    auto screenListener = Show(onScreen, "screen");
    Frames(10);

    Net().SetPolicy(AdPolicy::Fail);
    Frames(1);  // the video on screen breaks off
    EXPECT_FALSE(Net().Overlay().showing);
    auto load = RequestLoad(AdKind::Reward);
    auto shown = Show(kept, "kept");
    Frames(60);
    EXPECT_EQ(load->failCode, tb::AdError::Refused);
    EXPECT_EQ(shown->failCode, tb::AdError::PlaybackError);
    EXPECT_TRUE(Net().IsLoaded(kept));  // a failed show leaves the video loaded
    EXPECT_FALSE(Net().Overlay().showing);
    // The interrupted video reports both the failure and an early close, so a client that waits
    // for the close still gets it.
    EXPECT_EQ(screenListener->failCode, tb::AdError::PlaybackError);
    EXPECT_EQ(journal->Count("screen:closed-early"), 1);

    // Once the failure is gone the kept video plays.
    Net().SetPolicy(AdPolicy::Watch);
    // The same video is shown a second time: the failed show did not use it up.
    Show(kept, "again");
    ASSERT_TRUE(FramesUntil([&] { return journal->Count("again:closed-watched") == 1; }));
    EXPECT_EQ(journal->Count("again:reward"), 1);
}

// Under Interactive nothing closes the video by itself, so the countdown can be followed past its
// end.
TEST_F(NetworkTest, OverlayCountsDownAndOffersCloseAfterTheDelay) {
    StartNetwork();
    Net().SetPolicy(AdPolicy::Interactive);
    const tb::AdVideo video = Loaded(AdKind::Reward);
    Show(video);
    // Held by reference, so every check below reads the overlay's current state.
    const auto& o = Net().Overlay();
    EXPECT_TRUE(o.showing);
    EXPECT_EQ(o.kind, AdKind::Reward);
    EXPECT_FLOAT_EQ(o.secondsLeft, 15.0f);
    EXPECT_FLOAT_EQ(o.progress, 0.0f);
    EXPECT_FALSE(o.closeAvailable);

    Seconds(2.0);
    // After 2 s of 15 there are 13 left, the progress is 2 / 15 = 0.133 and the button is 5 - 2 =
    // 3 s away.
    EXPECT_NEAR(o.secondsLeft, 13.0f, 0.02f);
    EXPECT_NEAR(o.progress, 2.0f / 15.0f, 0.002f);
    EXPECT_NEAR(o.closeIn, 3.0f, 0.02f);
    EXPECT_FALSE(o.closeAvailable);
    EXPECT_FALSE(Net().CloseAd());  // no button yet
    EXPECT_TRUE(o.showing);

    Seconds(3.0);
    EXPECT_TRUE(o.closeAvailable);
    Seconds(20.0);  // nobody closes it: it waits at its end with the reward reported
    EXPECT_TRUE(o.showing);
    EXPECT_TRUE(o.ended);
    EXPECT_FLOAT_EQ(o.secondsLeft, 0.0f);
    EXPECT_FLOAT_EQ(o.progress, 1.0f);
    // The reward belongs to reaching the end and does not wait for the viewer to close.
    EXPECT_EQ(journal->Count("show:reward"), 1);
    EXPECT_EQ(journal->Count("show:closed-watched"), 0);

    // The overlay disappears within the call, while the closing event follows in the next frame.
    // With nothing on screen a further close is refused.
    EXPECT_TRUE(Net().CloseAd());
    EXPECT_FALSE(o.showing);
    Frames(1);
    EXPECT_EQ(journal->events.back(), "show:closed-watched");
    EXPECT_FALSE(Net().CloseAd());
}

TEST_F(NetworkTest, ClosingEarlyGivesNoReward) {
    StartNetwork();
    Net().SetPolicy(AdPolicy::Interactive);
    Show(Loaded(AdKind::Reward));
    // Past the close delay of 5 s but well before the end at 15 s.
    Seconds(6.0);
    EXPECT_TRUE(Net().ClickBar());
    ASSERT_TRUE(Net().CloseAd());
    // Longer than the 9 s that were left, so a reward still ticking away after the close would
    // show up in the journal.
    Seconds(20.0);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"load:loaded", "load:cached", "show:shown",
                                                         "show:bar", "show:skipped", "show:closed-early"}));
}

// No policy is set, and the network's default plays the video to its end and closes it.
TEST_F(NetworkTest, FullScreenCardHasNoRewardAndClosesAtItsEnd) {
    StartNetwork();
    const tb::AdVideo video = Loaded(AdKind::FullScreen);
    const size_t from = journal->events.size();
    Show(video);
    EXPECT_EQ(Net().Overlay().kind, AdKind::FullScreen);
    // Just before and, at 3.1 s, just after the close delay of 3 s.
    Seconds(2.9);
    EXPECT_FALSE(Net().Overlay().closeAvailable);
    Seconds(0.2);
    EXPECT_TRUE(Net().Overlay().closeAvailable);
    ASSERT_TRUE(FramesUntil([&] { return !Net().Overlay().showing; }));
    Frames(1);
    EXPECT_EQ(EventsSince(from),
              (std::vector<std::string>{"show:shown", "show:completed", "show:closed-watched"}));
}

TEST_F(NetworkTest, AVideoShowsOnceAndOnlyOneAtATime) {
    StartNetwork();
    const tb::AdVideo first = Loaded(AdKind::Reward);
    const tb::AdVideo second = Loaded(AdKind::FullScreen);
    Show(first, "first");
    // Refused because another video is on screen; the refusal leaves this one loaded for later.
    auto busy = Show(second, "second");
    Frames(1);
    EXPECT_EQ(busy->failCode, tb::AdError::Busy);
    EXPECT_TRUE(Net().IsLoaded(second));
    auto again = Show(first, "again");
    Frames(1);
    // The first video is itself still on screen, yet the answer is NotLoaded and not Busy, so
    // whether the video is still loaded is checked first.
    EXPECT_EQ(again->failCode, tb::AdError::NotLoaded);
    EXPECT_EQ(journal->synchronousCallbacks, 0);
}

TEST_F(NetworkTest, DisposedVideosAreReleasedAndOneOnScreenFinishesFirst) {
    StartNetwork();
    const tb::AdVideo idle = Loaded(AdKind::FullScreen);
    const tb::AdVideo shown = Loaded(AdKind::Reward);
    EXPECT_EQ(Net().VideoCount(), 2u);
    Net().Dispose(idle);
    EXPECT_FALSE(Net().IsLoaded(idle));
    EXPECT_EQ(Net().VideoCount(), 1u);

    Show(shown);
    Frames(1);
    // Disposing of a video on screen only marks it: it plays on, pays its reward and closes, and
    // is then released without a second call.
    Net().Dispose(shown);
    EXPECT_TRUE(Net().Overlay().showing);
    ASSERT_TRUE(FramesUntil([&] { return journal->Count("show:closed-watched") == 1; }));
    EXPECT_EQ(journal->Count("show:reward"), 1);
    EXPECT_EQ(Net().VideoCount(), 0u);
}

TEST_F(NetworkTest, AFailingCallbackIsLoggedAndTheOthersStillArrive) {
    StartNetwork();
    // Both loads are requested in the same frame, the throwing one first, so its exception must
    // not stop the delivery of the other.
    auto thrower = RequestLoad(AdKind::Reward, "thrower");
    thrower->onLoaded = [](tb::AdVideo) { throw std::runtime_error("boom"); };
    auto other = RequestLoad(AdKind::Reward, "other");
    std::vector<std::string> errors;
    // The sink writes into a local vector, so the previous one is put back before the test ends.
    // Only errors are kept, and exactly one is expected.
    auto previous = tb::Log::SetSink([&](tb::LogLevel level, std::string_view line) {
        if (level == tb::LogLevel::Error) errors.emplace_back(line);
    });
    Seconds(1.0);
    tb::Log::SetSink(previous);
    EXPECT_EQ(other->results, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

// Two services in one scene: the first has settings of its own, the second has none. The scene is
// built while it is loaded here, so both pointers are set before a test body runs.
struct ServiceTest : test::EngineFixture, ::testing::Test {
    tb::GameObject* first = nullptr;
    tb::GameObject* second = nullptr;
    ServiceTest() {
        engine->scenes().RegisterScene(0, "Start", [this](tb::Scene& s) {
            first = &s.CreateObject("Ads");
            first->AddComponent<tb::SimulatedAdService>(TestSettings());
            second = &s.CreateObject("MoreAds");
            second->AddComponent<tb::SimulatedAdService>();
        });
        engine->scenes().LoadScene(0);
    }
};

TEST_F(ServiceTest, OneServiceOffersItsNetworkUntilItIsDestroyed) {
    auto* service = first->GetComponent<tb::SimulatedAdService>();
    ASSERT_NE(service->network(), nullptr);
    // The same network is offered under its interface and under its concrete type, and its
    // settings beside it.
    EXPECT_EQ(engine->GetService<tb::AdNetwork>(), service->network());
    EXPECT_EQ(engine->GetService<tb::SimulatedAdNetwork>(), service->network());
    ASSERT_NE(engine->GetService<tb::AdSettings>(), nullptr);
    EXPECT_EQ(engine->GetService<tb::AdSettings>()->applicationId, "7654321");
    EXPECT_EQ(second->GetComponent<tb::SimulatedAdService>()->network(), nullptr);  // stays idle

    // The idle service goes first: it offered nothing, so its end must not withdraw what the other
    // one offers.
    engine->scenes().Destroy(*second);
    Frames(1);
    EXPECT_EQ(engine->GetService<tb::AdNetwork>(), service->network());
    // The service pointer must not be used from here on; the checks below ask only the engine.
    engine->scenes().Destroy(*first);
    Frames(1);
    EXPECT_EQ(engine->GetService<tb::AdNetwork>(), nullptr);
    EXPECT_EQ(engine->GetService<tb::AdSettings>(), nullptr);
    Frames(1);  // the network's frame hook is gone with it
}

}  // namespace
