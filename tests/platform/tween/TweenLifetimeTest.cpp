// Killing by target, tweens of destroyed or inactive objects, callbacks
// that start, kill or complete tweens during the tween phase, record reuse
// and the manager's own lifetime. Run under the sanitizer build too: a
// tween touching a destroyed object shows up there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "TweenFixture.h"

namespace {

using tb::Ease;
using test::Panel;
using test::TweenFixture;
using ::testing::ElementsAre;

using TweenLifetime = TweenFixture;

// Frames last 1/60 s, as the logged steps show, so a 1 s tween ends in its 60th frame. The object
// and its transform name the same target here: two tweens made on the transform are counted
// through the object.
TEST_F(TweenLifetime, KillTweensOfStopsThatTargetOnly) {
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).OnComplete(Note("a move"));
    // The 0.6 s delay is 36 frames, so at frame 30 this tween is still waiting. It counts as one
    // of the two all the same, and killing it must leave the scale at 1.
    tb::TweenScale(a->transform(), 3.0f, 1.0f).SetDelay(0.6f).OnComplete(Note("a scale"));
    tb::TweenFloat(*panel, &Panel::alpha, &Panel::SetAlpha, 1.0f, 1.0f).SetEase(Ease::Linear);
    tb::TweenLocalMove(b->transform(), {10, 0, 0}, 1.0f).OnComplete(Note("b"));
    Frames(30);
    EXPECT_EQ(tweens->CountTweensOf(*a), 2);
    const glm::vec3 where = a->transform().localPosition();
    EXPECT_EQ(tb::KillTweensOf(a->transform()), 2);
    EXPECT_FALSE(tweens->IsTweening(*a));
    EXPECT_TRUE(tweens->IsTweening(*panel));  // a component of it is another target
    // 70 frames in all, past the end at 60, so a tween that had survived the kill would have moved
    // and logged.
    Frames(40);
    EXPECT_EQ(a->transform().localPosition(), where);
    EXPECT_EQ(a->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(panel->alpha(), 1.0f);
    EXPECT_EQ(X(b), 10.0f);
    EXPECT_THAT(log, ElementsAre("b@60"));
    EXPECT_EQ(tb::KillTweensOf(*a), 0);
}

// `Note` adds one to the finished frames, so a callback fired by the test between frames, after 90
// of them, is logged as @91.
TEST_F(TweenLifetime, KillTweensOfCanCompleteThemFirst) {
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).OnComplete(Note("move"));
    // Its two-second delay would end at frame 120. Completing it at 90 therefore has to start it
    // first, which is why "scale+" is logged before "scale".
    tb::TweenScale(a->transform(), 3.0f, 1.0f)
        .SetDelay(2.0f)
        .OnStart(Note("scale+"))
        .OnComplete(Note("scale"));
    // An endless loop has no last play, so completing it ends the current one. At 1.5 s that is
    // the second, running back from 5 to 0, hence y = 0 below.
    tb::TweenLocalMoveY(a->transform(), 5.0f, 1.0f).SetLoops(-1, tb::LoopType::Yoyo).OnComplete(Note("loop"));
    Frames(90);  // the move is over; the loop is half-way back in its second play
    EXPECT_EQ(tweens->KillTweensOf(*a, true), 2);
    EXPECT_THAT(log, ElementsAre("move@60", "scale+@91", "scale@91", "loop@91"));
    EXPECT_EQ(a->transform().localScale(), glm::vec3(3.0f));
    EXPECT_EQ(a->transform().localPosition(), glm::vec3(10, 0, 0));  // the loop in progress ends at its start
    Frames(10);
    EXPECT_EQ(log.size(), 4u);
}

// The sequence belongs to `c`, so killing the tweens of `b` reaches its members but not the
// sequence itself.
TEST_F(TweenLifetime, KillingMembersMutesThemWhileTheSequencePlaysOn) {
    tb::Tween s = tb::TweenSequence(*c);
    s.Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .Join(tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete(Note("b")))
        .Append(tb::TweenScale(b->transform(), 2.0f, 1.0f).OnComplete(Note("b scale")))
        .OnComplete(Note("sequence"));
    Frames(30);
    // Both members count: the joined move, half done at x = 0.5, and the scale, which would not
    // start until frame 60.
    EXPECT_EQ(tweens->KillTweensOf(*b), 2);
    // Killed members keep their place in the timeline. The second held by the dead scale still
    // passes, so the sequence ends at 120, not 60.
    Frames(90);
    EXPECT_EQ(X(a), 1.0f);
    EXPECT_NEAR(X(b), 0.5f, 1e-3);
    EXPECT_EQ(b->transform().localScale(), glm::vec3(1.0f));
    EXPECT_THAT(log, ElementsAre("sequence@120"));

    // With completion, a member lands on its end at once.
    log.clear();
    tb::TweenSequence(*c)
        .Append(tb::TweenLocalMove(b->transform(), {4, 0, 0}, 1.0f).OnComplete(Note("b")))
        .AppendInterval(1.0f);
    Frames(30);
    EXPECT_EQ(tweens->KillTweensOf(*b, true), 1);
    EXPECT_EQ(X(b), 4.0f);
    EXPECT_THAT(log, ElementsAre("b@151"));
}

// Destruction is not completion: neither tween of `b` may log, though frame 71 is past the end of
// both.
TEST_F(TweenLifetime, TweensOfADestroyedObjectStopWithoutTouchingIt) {
    tb::Tween move = tb::TweenLocalMove(b->transform(), {10, 0, 0}, 1.0f).OnComplete(Note("b"));
    tb::TweenShakeRotation(b->transform(), 1.0f).OnComplete(Note("b shake"));
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).OnComplete(Note("a"));
    Frames(30);
    engine->scenes().Destroy(*b);
    Frames(1);  // b goes at the end of this frame
    EXPECT_FALSE(move.IsActive());
    Frames(40);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_THAT(log, ElementsAre("a@60"));
    move.Kill(true);  // a stale handle does nothing
    EXPECT_EQ(tweens->ActiveCount(), 0u);
}

// The counter lives in the test, not in the panel, so it can still be read once the component is
// gone.
TEST_F(TweenLifetime, ValueTweensOfADestroyedComponentNeverCallTheSetterAgain) {
    int writes = 0;
    tb::TweenFloat(
        *panel, [](Panel& p) { return p.alpha(); },
        [&writes](Panel& p, float v) {
            ++writes;
            p.SetAlpha(v);  // a write after destruction would be caught by the sanitizer
        },
        1.0f, 1.0f)
        .OnComplete(Note("fade"));
    Frames(10);
    engine->scenes().Destroy(*panel);
    Frames(1);
    const int before = writes;
    Frames(60);
    EXPECT_EQ(writes, before);
    EXPECT_TRUE(log.empty());
    // Asks `a` for the component because the fixture's `panel` pointer is not reset when its
    // target is destroyed.
    EXPECT_TRUE(a->GetComponent<Panel>() == nullptr);
}

// What counts is the owner. The first sequence dies with `b` although its member moves the living
// `a`; the second loses its member on `c` but keeps its full length and still calls back at frame
// 60.
TEST_F(TweenLifetime, SequencesDieWithTheirOwnerAndOutliveDeadMembers) {
    tb::TweenSequence(*b)
        .Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f))
        .AppendCallback(Note("owned call"))
        .OnComplete(Note("owned"));
    tb::Tween s = tb::TweenSequence(*a);
    s.Append(tb::TweenLocalMove(c->transform(), {1, 0, 0}, 1.0f))
        .Join(tb::TweenLocalMove(a->transform(), {0, 1, 0}, 1.0f))
        .AppendCallback(Note("call"))
        .OnComplete(Note("sequence"));
    Frames(30);
    engine->scenes().Destroy(*b);
    engine->scenes().Destroy(*c);
    Frames(60);
    EXPECT_THAT(log, ElementsAre("call@60", "sequence@60"));
    EXPECT_EQ(a->transform().localPosition().y, 1.0f);
}

TEST_F(TweenLifetime, AnInactiveTargetKeepsTweening) {
    a->SetActive(false);
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 0.5f).OnComplete(Note("done"));
    Frames(30);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_THAT(log, ElementsAre("done@30"));
}

TEST_F(TweenLifetime, TweensStartedByCallbacksFirstStepNextFrame) {
    tb::Tween chained;
    tb::TweenLocalMove(a->transform(), {1, 0, 0}, 0.5f).OnComplete([&] {
        // Runs inside frame 30, with `a` already on its end, 1. From there to 61 in 60 frames is
        // one unit a frame, so X must read 1 after frame 30 and 2 after frame 31.
        chained = tb::TweenLocalMove(a->transform(), {61, 0, 0}, 1.0f).SetEase(Ease::Linear);
        // Many at once: the pool grows while the step runs.
        for (int i = 0; i < 300; ++i) tb::TweenScale(b->transform(), float(i), 1.0f);
    });
    Frames(30);
    EXPECT_EQ(X(a), 1.0f);
    EXPECT_EQ(b->transform().localScale(), glm::vec3(1.0f));
    EXPECT_NEAR(chained.Elapsed(), 0.0f, 1e-6);
    Frames(1);
    EXPECT_NEAR(X(a), 2.0f, 1e-3);
    EXPECT_NE(b->transform().localScale(), glm::vec3(1.0f));
}

// Tweens step in the order they were created: `early`, `self`, `later`. When the tenth update
// kills all three, `early` has taken ten steps of 1/6 unit and `later` only nine.
TEST_F(TweenLifetime, CallbacksMayKillOtherTweensAndThemselves) {
    tb::Tween early = tb::TweenLocalMove(b->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    // Declared ahead of the tweens because the callback captures the handles by reference; they
    // are filled in before the first frame runs it.
    tb::Tween self;
    tb::Tween later;
    int updates = 0;
    self = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).OnUpdate([&] {
        if (++updates == 10) {
            later.Kill();
            early.Kill();
            self.Kill();
        }
    });
    self.OnComplete(Note("self"));
    later =
        tb::TweenLocalMove(c->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete(Note("later"));
    Frames(10);
    // `later` comes after the killer in the frame: it never took its 10th step.
    EXPECT_NEAR(X(c), 9.0f / 6.0f, 1e-3);
    EXPECT_NEAR(X(b), 10.0f / 6.0f, 1e-3);
    const float aAt = X(a);
    Frames(60);
    EXPECT_NEAR(X(c), 9.0f / 6.0f, 1e-3);
    EXPECT_NEAR(X(b), 10.0f / 6.0f, 1e-3);
    EXPECT_EQ(X(a), aAt);
    EXPECT_EQ(updates, 10);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenLifetime, CompletingFromInsideItsOwnCallbacksFinishesOnce) {
    int completes = 0;
    tb::Tween t;
    // The first update completes the tween, whose OnComplete then asks for completion again,
    // directly and through its target. Its own callback must not run twice, while the scale tween
    // on `a` is completed in the same pass, giving two in all.
    t = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).OnUpdate([&] { t.Complete(); }).OnComplete([&] {
        ++completes;
        t.Complete();
        tb::KillTweensOf(*a, true);
    });
    tb::TweenScale(a->transform(), 2.0f, 1.0f).OnComplete([&] { ++completes; });
    Frames(1);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_EQ(a->transform().localScale(), glm::vec3(2.0f));
    EXPECT_EQ(completes, 2);
    Frames(60);
    EXPECT_EQ(completes, 2);

    // A sequence completed by one of its own members' callbacks.
    int calls = 0;
    tb::Tween s = tb::TweenSequence(*b);
    // 61 frames have gone by, so this member ends in frame 91. Completing the sequence from there
    // must run the later callback once and put `c` on its end in that same frame, not 30 frames
    // later.
    s.Append(tb::TweenLocalMove(b->transform(), {1, 0, 0}, 0.5f).OnComplete([&] { s.Complete(); }))
        .AppendCallback([&] { ++calls; })
        .Append(tb::TweenLocalMove(c->transform(), {1, 0, 0}, 0.5f))
        .OnComplete(Note("sequence"));
    Frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(X(c), 1.0f);
    EXPECT_THAT(log, ElementsAre("sequence@91"));
}

// By frame 60 the tween would be inactive anyway; the empty log is what tells a stop by exception
// from a normal end.
TEST_F(TweenLifetime, AFailingCallbackStopsOnlyItsTween) {
    tb::Tween bad = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).OnUpdate([] {
        throw std::runtime_error("broken");
    });
    bad.OnComplete(Note("bad"));
    tb::TweenLocalMove(b->transform(), {10, 0, 0}, 1.0f);
    Frames(60);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(X(b), 10.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenLifetime, RecordsAreReusedAndOldHandlesStayDead) {
    std::vector<tb::Tween> first;
    // 0.1 s is six frames, so after seven all 50 have ended and their records are free for the
    // rounds below.
    for (int i = 0; i < 50; ++i) first.push_back(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 0.1f));
    Frames(7);
    const size_t peak = tweens->PoolSize();
    EXPECT_GE(peak, 50u);
    for (int round = 0; round < 5; ++round) {
        std::vector<tb::Tween> batch;
        for (int i = 0; i < 50; ++i) batch.push_back(tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f));
        for (tb::Tween& old : first) {
            EXPECT_FALSE(old.IsActive());
            old.Kill();  // must not reach the new tween in the same record
        }
        for (tb::Tween& t : batch) EXPECT_TRUE(t.IsActive());
        tweens->KillAll();
        Frames(1);
        // The handles just killed become the stale ones of the next round. Five rounds make 250
        // tweens, never more than 50 alive at once, so the pool has to stay at its peak.
        first = batch;
    }
    EXPECT_EQ(tweens->PoolSize(), peak);
}

TEST_F(TweenLifetime, HandlesOutliveTheManagerAndNoManagerMeansNoTween) {
    tb::Tween t = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f);
    EXPECT_EQ(tb::TweenManager::Of(*engine), tweens.get());
    tweens.reset();
    EXPECT_EQ(tb::TweenManager::Of(*engine), nullptr);
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    // Setters on a dead handle do nothing but still return something to chain on, so callers need
    // no check.
    t.SetEase(Ease::Linear).OnComplete([] {});
    // Without a manager, creating a tween gives an inactive handle instead of failing, and `a`
    // stays at 0.
    tb::Tween none = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(tb::KillTweensOf(*a), 0);
    Frames(60);
    EXPECT_EQ(X(a), 0.0f);
    // A new manager takes over the engine.
    tweens = std::make_unique<tb::TweenManager>(*engine);
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 0.5f);
    Frames(30);
    EXPECT_EQ(X(a), 10.0f);
}

}  // namespace
