#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/time/Routine.h"
#include "support/EngineFixture.h"

using ::testing::ElementsAre;

namespace {

// A component whose behaviour each test injects.
class Probe : public tb::Component {
    TB_COMPONENT(Probe)
public:
    std::function<void(Probe&)> onStart;
    void Start() override {
        if (onStart) onStart(*this);
    }
};

struct TimeTest : test::EngineFixture, ::testing::Test {
    tb::GameObject* object = nullptr;
    Probe* probe = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        engine->scenes().RegisterScene(0, "Start", [this](tb::Scene& s) {
            object = &s.CreateObject("Owner");
            probe = &object->AddComponent<Probe>();
        });
        engine->scenes().LoadScene(0);
    }
    int64_t Frame() const { return engine->time().frameCount(); }
};

TEST_F(TimeTest, IntervalAndTimerFireOnGameTime) {
    int ticks = 0, once = 0;
    engine->scheduler().Interval(*probe, tb::Until::Destroyed, 1.0, [&] { ++ticks; });
    engine->scheduler().Timer(*probe, tb::Until::Destroyed, 2.5, [&] { ++once; });
    Frames(59);
    EXPECT_EQ(ticks, 0);
    Frames(1);  // the 60th frame brings game time to 1.0 s
    EXPECT_EQ(ticks, 1);
    Seconds(2.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
    Seconds(3.0);
    EXPECT_EQ(once, 1);
}

TEST_F(TimeTest, LongFrameFiresEveryMissedTickInOrder) {
    std::vector<int> order;
    engine->scheduler().Interval(*probe, tb::Until::Destroyed, 1.0, [&] { order.push_back(1); });
    engine->scheduler().Timer(*probe, tb::Until::Destroyed, 1.5, [&] { order.push_back(2); });
    engine->Step(3.2);  // frame 0 runs at time 0: nothing due yet
    engine->Step(0.0);
    EXPECT_THAT(order, ElementsAre(1, 2, 1, 1));
}

TEST_F(TimeTest, DisposedAndOwnerBoundSubscriptionsNeverFireAgain) {
    int lifetime = 0, active = 0, disposed = 0;
    engine->scheduler().Interval(*object, tb::Until::Destroyed, 1.0, [&] { ++lifetime; });
    engine->scheduler().Interval(*probe, tb::Until::Inactive, 1.0, [&] { ++active; });
    auto sub = engine->scheduler().Interval(*probe, tb::Until::Destroyed, 1.0, [&] { ++disposed; });
    sub.Dispose();
    Seconds(1.0);
    EXPECT_EQ(lifetime, 1);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(disposed, 0);

    probe->SetEnabled(false);  // ends the active period
    Seconds(1.0);
    EXPECT_EQ(lifetime, 2);
    EXPECT_EQ(active, 1);
    probe->SetEnabled(true);  // a new active period does not revive it
    Seconds(1.0);
    EXPECT_EQ(active, 1);

    engine->scenes().Destroy(*object);
    Frames(1);
    Seconds(5.0);
    EXPECT_EQ(lifetime, 3);
    EXPECT_EQ(engine->scheduler().PendingCount(), 0u);
}

// A component that starts its timers and forgets them, as most do: nobody
// disposes anything, and the callbacks touch the component itself.
class Forgetful : public tb::Component {
    TB_COMPONENT(Forgetful)
public:
    int* calls = nullptr;
    int own = 0;
    void Start() override {
        engine().scheduler().Interval(*this, tb::Until::Destroyed, 1.0, [this] { Hit(); });
        engine().scheduler().Timer(*this, tb::Until::Destroyed, 2.0, [this] { Hit(); });
        engine().scheduler().Timer(*this, tb::Until::Inactive, 2.0, [this] { Hit(); });
    }
    void Hit() {
        ++own;  // a use after free under the sanitizers if it ever ran late
        ++*calls;
    }
};

TEST_F(TimeTest, AComponentDestroyedWithoutDisposingNeverHearsItsTimers) {
    int calls = 0;
    for (bool wholeObject : {false, true}) {
        SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
        tb::GameObject& owner = object->CreateChild("Forgetful");
        owner.AddComponent<Forgetful>().calls = &calls;
        Frames(1);  // started
        auto* forgetful = owner.GetComponent<Forgetful>();
        if (wholeObject) {
            engine->scenes().Destroy(owner);
        } else {
            engine->scenes().Destroy(*forgetful);
        }
        Frames(1);
        calls = 0;
        Seconds(5.0);
        EXPECT_EQ(calls, 0);
    }
}

// A timer asked for by an owner that is already past its period never runs.
TEST_F(TimeTest, OwnersPastTheirPeriodDisposeNewTimersAtOnce) {
    int fired = 0;
    probe->SetEnabled(false);
    auto late = engine->scheduler().Timer(*probe, tb::Until::Inactive, 0.1, [&] { ++fired; });
    EXPECT_TRUE(late.IsDisposed());
    object->SetActive(false);
    EXPECT_TRUE(engine->scheduler().Timer(*object, tb::Until::Inactive, 0.1, [&] { ++fired; }).IsDisposed());
    Seconds(1.0);
    EXPECT_EQ(fired, 0);
}

tb::Routine Waits(std::vector<std::string>& log, const TimeTest& t) {
    log.push_back("begin@" + std::to_string(t.Frame()));
    co_await tb::NextFrame();
    log.push_back("next@" + std::to_string(t.Frame()));
    co_await tb::WaitSeconds(0.001);  // tiny waits last one frame
    log.push_back("tiny@" + std::to_string(t.Frame()));
    co_await tb::WaitSeconds(1.0);
    log.push_back("second@" + std::to_string(t.Frame()));
}

// A facility starts a countdown after every harvest for as long as the farm
// is loaded: the finished ones must not pile up in its bound lists.
TEST_F(TimeTest, FinishedBoundSubscriptionsDoNotPileUp) {
    int fired = 0;
    for (int i = 0; i < 1000; ++i) {
        engine->scheduler().Timer(*probe, tb::Until::Destroyed, 0.01, [&] { ++fired; });
        engine->scheduler().Timer(*probe, tb::Until::Inactive, 0.01, [&] { ++fired; });
        engine->Step(1.0 / 60.0);
    }
    EXPECT_EQ(fired, 2000);
    EXPECT_LT(probe->BoundSubscriptionEntries(), 130u);
}

TEST_F(TimeTest, RoutineWaitsResumeAtTheExpectedFrames) {
    Frames(1);
    probe->StartCoroutine(Waits(log, *this));  // started outside the frame, during frame 1's count
    Frames(70);
    // The one-second wait begins in frame 2 (game time 3/60) and ends at the
    // first frame whose time reaches 63/60: frame 62.
    EXPECT_THAT(log, ElementsAre("begin@1", "next@1", "tiny@2", "second@62"));
}

tb::Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner start");
    co_await tb::NextFrame();
    log.push_back("inner end");
}

tb::Routine Outer(std::vector<std::string>& log, bool& flag) {
    log.push_back("outer start");
    co_await tb::WaitUntil([&] { return true; });  // true at once: no wait
    log.push_back("checked at once");
    co_await Inner(log);
    log.push_back("after inner");
    co_await tb::WaitUntil([&] { return flag; });
    log.push_back("flag seen");
}

TEST_F(TimeTest, NestedRoutinesAndWaitUntil) {
    bool flag = false;
    probe->StartCoroutine(Outer(log, flag));
    EXPECT_THAT(log, ElementsAre("outer start", "checked at once", "inner start"));
    Frames(1);
    EXPECT_THAT(log, ElementsAre("outer start", "checked at once", "inner start", "inner end", "after inner"));
    Frames(5);
    EXPECT_EQ(log.size(), 5u);
    flag = true;
    Frames(1);
    EXPECT_EQ(log.back(), "flag seen");
}

tb::Routine Forever(int& count) {
    for (;;) {
        ++count;
        co_await tb::NextFrame();
    }
}

TEST_F(TimeTest, RoutinesStopWithTheirOwner) {
    int count = 0;
    probe->StartCoroutine(Forever(count));
    Frames(3);
    EXPECT_EQ(count, 4);
    object->SetActive(false);
    Frames(3);
    EXPECT_EQ(count, 4);

    object->SetActive(true);
    probe->StartCoroutine(Forever(count));
    Frames(1);
    EXPECT_EQ(count, 6);
    engine->scenes().Destroy(*object);
    Frames(1);  // still alive during this frame: one more resume
    Frames(3);
    EXPECT_EQ(count, 7);
}

tb::Routine StopsItself(Probe& p, int& after) {
    co_await tb::NextFrame();
    p.StopAllCoroutines();  // destroying our own frame must wait until we suspend
    co_await tb::NextFrame();
    ++after;
}

TEST_F(TimeTest, RoutineThatStopsItsOwnerRoutinesIsSafe) {
    int after = 0;
    probe->StartCoroutine(StopsItself(*probe, after));
    Frames(5);
    EXPECT_EQ(after, 0);
}

tb::Routine Throws() {
    co_await tb::NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(TimeTest, FailingRoutineIsLoggedAndEnds) {
    probe->StartCoroutine(Throws());
    Frames(3);
    int count = 0;
    probe->StartCoroutine(Forever(count));
    Frames(2);
    EXPECT_EQ(count, 3);
}

}  // namespace

namespace {

// A predicate that owns a value, named before it is awaited, and locals of
// the routine that must live across the wait.
tb::Routine HoldsShared(std::shared_ptr<int> flag, int& seen) {
    auto local = std::make_shared<int>(7);
    auto raised = [flag] { return *flag == 1; };
    co_await tb::WaitUntil(raised);
    seen = *local;
    co_await tb::WaitSeconds(0.1);
    seen += *local;
}

TEST_F(TimeTest, OwnedValuesSurviveWaits) {
    auto flag = std::make_shared<int>(0);
    int seen = 0;
    probe->StartCoroutine(HoldsShared(flag, seen));
    Frames(3);
    *flag = 1;
    Frames(20);
    EXPECT_EQ(seen, 14);
    EXPECT_EQ(flag.use_count(), 1);  // the routine released its copies
}

}  // namespace
