// Sequences: placement of members (append, join, insert, intervals,
// callbacks), loops of whole sequences, nesting, completing and killing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TweenFixture.h"

namespace {

using tb::Ease;
using tb::LoopType;
using test::TweenFixture;
using ::testing::ElementsAre;

using Sequences = TweenFixture;

// Builds tween sequences, steps the engine by a number of frames and compares positions, scales
// and the order of logged callbacks. Sixty frames make one second, so a callback due at 0.25 s is
// logged with @15. Members and callbacks are added before the first step, because a sequence that
// has started takes no more. Checks sit between two calls of Frames to catch values half-way
// through a member as well as at its end.
TEST_F(Sequences, MembersRunInOrderAtTheirPlaces) {
    tb::Tween s = tb::TweenSequence(*a);
    // Append adds at the end, Join runs beside the member appended last, and Insert uses an
    // absolute time. The moves take 0 to 1 s and 1 to 1.5 s, the scale 1 to 1.5 s, and the
    // interval ends at 2 s; the inserted move fills 0.25 to 0.5 s and adds no length.
    s.Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).OnStart(Note("a+")).OnComplete(Note("a-")))
        .Append(
            tb::TweenLocalMove(b->transform(), {1, 0, 0}, 0.5f).OnStart(Note("b+")).OnComplete(Note("b-")))
        .Join(tb::TweenScale(c->transform(), 2.0f, 0.5f).OnStart(Note("c+")).OnComplete(Note("c-")))
        .AppendInterval(0.5f)
        .AppendCallback(Note("call"))
        .Insert(
            0.25f,
            tb::TweenLocalMove(c->transform(), {0, 0, 5}, 0.25f).OnStart(Note("d+")).OnComplete(Note("d-")))
        .OnComplete(Note("sequence"));
    EXPECT_TRUE(s.IsSequence());
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
    Frames(30);
    EXPECT_EQ(X(b), 0.0f);  // not started: still where it was
    Frames(90);
    // Within one frame the timeline order holds: at 60 the first move completes before the next
    // members start, and at 120 the appended callback comes before the sequence's own OnComplete.
    EXPECT_THAT(log, ElementsAre("a+@1", "d+@15", "d-@30", "a-@60", "b+@60", "c+@60", "b-@90", "c-@90",
                                 "call@120", "sequence@120"));
    EXPECT_EQ(X(a), 1.0f);
    EXPECT_EQ(X(b), 1.0f);
    EXPECT_EQ(c->transform().localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, PrependIntervalDelaysEverythingAndEasingsApplyPerMember) {
    tb::Tween s = tb::TweenSequence(*a);
    // PrependInterval shifts the move already added to 0.5 to 1.5 s. The callback is inserted
    // afterwards, so its 0.25 s counts from the new beginning.
    s.Append(tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .PrependInterval(0.5f)
        .InsertCallback(0.25f, Note("early"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Frames(29);
    EXPECT_EQ(X(a), 0.0f);
    Frames(31);
    EXPECT_NEAR(X(a), 5.0f, 1e-3);
    EXPECT_THAT(log, ElementsAre("early@15"));
}

TEST_F(Sequences, LaterMembersStartFromWhereEarlierOnesLeftTheTarget) {
    // The press of a button: down to 0.8, then back to 1, looped twice.
    int calls = 0, done = 0;
    tb::Transform& t = a->transform();
    // The second scale has to read its start value when it begins, not when it is built: read
    // early it would be 1, and going from 1 to 1 would show no movement.
    tb::TweenSequence(*a)
        .Append(tb::TweenScale(t, 0.8f, 0.5f).SetEase(Ease::Linear))
        .Append(tb::TweenScale(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .SetLoops(2)
        .OnComplete([&] { ++done; });
    Frames(15);
    EXPECT_NEAR(t.localScale().x, 0.9f, 1e-4);
    Frames(15);
    EXPECT_NEAR(t.localScale().x, 0.8f, 1e-4);
    Frames(15);
    EXPECT_NEAR(t.localScale().x, 0.9f, 1e-4);
    Frames(15);
    EXPECT_EQ(calls, 1);
    Frames(15);
    EXPECT_NEAR(t.localScale().x, 0.9f, 1e-4);  // second loop, from the same start
    Frames(45);
    EXPECT_EQ(t.localScale().x, 1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(done, 1);
}

TEST_F(Sequences, RestartLoopsRewindEveryMember) {
    tb::Tween s = tb::TweenSequence(*a);
    s.Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .Append(tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .SetLoops(-1);
    Frames(135);  // 2.25 s: a quarter into the second loop
    EXPECT_NEAR(X(a), 0.25f, 1e-3);
    EXPECT_EQ(X(b), 0.0f);  // back at its start, though it only moves later
    // 375 frames in all are 6.25 s: three full loops of 2 s and the same quarter second.
    Frames(240);
    EXPECT_NEAR(X(a), 0.25f, 1e-3);
    EXPECT_TRUE(s.IsActive());
    EXPECT_EQ(s.CompletedLoops(), 3);
}

TEST_F(Sequences, YoyoPlaysBackAndCallbacksFireOnForwardPasses) {
    int calls = 0;
    tb::TweenSequence(*a)
        .Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .Append(tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .SetLoops(3, LoopType::Yoyo);
    Frames(150);  // 2.5 s: back half-way through b
    EXPECT_EQ(X(a), 1.0f);
    EXPECT_NEAR(X(b), 0.5f, 1e-3);
    Frames(60);  // 3.5 s: back half-way through a
    EXPECT_NEAR(X(a), 0.5f, 1e-3);
    EXPECT_EQ(X(b), 0.0f);
    // The backward pass crosses the callback at 3 s without firing it; the second call comes at 5
    // s, in the third pass.
    EXPECT_EQ(calls, 1);
    Frames(60);  // 4.5 s: forward again
    EXPECT_NEAR(X(a), 0.5f, 1e-3);
    Frames(90);
    EXPECT_EQ(X(a), 1.0f);
    EXPECT_EQ(X(b), 1.0f);
    EXPECT_EQ(calls, 2);
}

TEST_F(Sequences, SequencesNestAndHonourMemberDelays) {
    tb::Tween inner = tb::TweenSequence(*b);
    inner.Append(tb::TweenScale(b->transform(), 3.0f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback(Note("inner"));
    // The delay counts towards the member's length: the move runs from 0.5 to 1 s and the nested
    // sequence from 1 to 1.5 s.
    tb::TweenSequence(*a)
        .Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear))
        .Append(inner)
        .AppendCallback(Note("outer"));
    Frames(45);
    EXPECT_NEAR(X(a), 0.5f, 1e-3);
    Frames(30);
    EXPECT_NEAR(b->transform().localScale().x, 2.0f, 1e-3);
    Frames(15);
    EXPECT_EQ(b->transform().localScale().x, 3.0f);
    EXPECT_THAT(log, ElementsAre("inner@90", "outer@90"));
}

TEST_F(Sequences, CompleteRunsTheRestInOrderAndKillStopsIt) {
    tb::Tween s = tb::TweenSequence(*a);
    s.Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).OnComplete(Note("a")))
        .AppendCallback(Note("call"))
        .Append(tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f).OnComplete(Note("b")))
        .OnComplete(Note("sequence"));
    Frames(30);
    s.Complete();
    // Complete runs the remaining callbacks inside the call, before another frame is stepped,
    // hence 31 for all of them.
    EXPECT_THAT(log, ElementsAre("a@31", "call@31", "b@31", "sequence@31"));
    EXPECT_EQ(X(a), 1.0f);
    EXPECT_EQ(X(b), 1.0f);

    log.clear();
    // Moved back so that the next sequence has a distance to cover.
    a->transform().SetLocalPosition({0, 0, 0});
    tb::Tween k = tb::TweenSequence(*a);
    k.Append(tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).OnComplete(Note("a"))).OnComplete(Note("k"));
    Frames(30);
    const float where = X(a);
    k.Kill();
    Frames(60);
    // Unlike Complete, Kill leaves the target where it is and fires neither the member's nor the
    // sequence's OnComplete.
    EXPECT_EQ(X(a), where);
    EXPECT_TRUE(log.empty());
}

TEST_F(Sequences, TweensAlreadyPlayingStayOutOfSequences) {
    tb::Tween loose = tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f);
    Frames(1);
    tb::Tween s = tb::TweenSequence(*a);
    s.Append(loose).AppendInterval(0.5f);
    // Only the interval counts, as the move was already playing when it was appended.
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    Frames(59);
    EXPECT_EQ(X(b), 1.0f);  // played on its own to the end
    EXPECT_FALSE(s.IsActive());
    // A sequence that has started takes nothing more.
    tb::Tween t = tb::TweenSequence(*a);
    t.AppendInterval(1.0f);
    Frames(1);
    tb::Tween late = tb::TweenLocalMove(c->transform(), {1, 0, 0}, 0.1f);
    t.Append(late);
    // The refused tween adds no length, yet it still plays on its own and ends after 0.1 s, or 6
    // frames.
    EXPECT_FLOAT_EQ(t.Duration(), 1.0f);
    Frames(6);
    EXPECT_EQ(X(c), 1.0f);
}

}  // namespace
