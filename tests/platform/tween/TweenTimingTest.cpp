// Timing, easing, delay, loops and options of single tweens, and the shapes
// of rotations, shakes, jumps and punches, all read at fixed frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "TweenFixture.h"

namespace {

using tb::Ease;
using tb::LoopType;
using test::Panel;
using test::TweenFixture;
using ::testing::ElementsAre;

using TweenTiming = TweenFixture;

TEST_F(TweenTiming, LinearMoveIsHalfWayAtHalfTimeAndExactAtTheEnd) {
    int completed = 0;
    tb::Tween t = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
    });
    EXPECT_FLOAT_EQ(X(a), 0.0f);  // nothing moves before the first frame
    Frames(30);
    EXPECT_NEAR(X(a), 5.0f, 1e-4);
    EXPECT_NEAR(t.Progress(), 0.5f, 1e-4);
    EXPECT_TRUE(t.IsPlaying());
    Frames(29);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    a->transform().SetLocalPosition({3, 0, 0});
    Frames(10);
    EXPECT_EQ(X(a), 3.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTiming, NamedCurvesShowAtKnownFrames) {
    // 1 s tweens read at 15 frames (t = 0.25) and 30 frames (t = 0.5).
    tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::OutBounce);
    tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::OutElastic);
    tb::TweenLocalMove(c->transform(), {1, 0, 0}, 1.0f);  // the default: OutQuad
    Frames(15);
    EXPECT_NEAR(X(a), 0.47265625, 1e-4);
    EXPECT_NEAR(X(c), 1.0 - 0.75 * 0.75, 1e-4);
    Frames(15);
    EXPECT_NEAR(X(a), 0.765625, 1e-4);
    EXPECT_NEAR(X(b), 1.015625, 1e-4);  // past the end: elastic overshoot
    EXPECT_NEAR(X(c), 0.75, 1e-4);
}

TEST_F(TweenTiming, DefaultEasingIsOutQuadAndSwitchesForNewTweens) {
    EXPECT_EQ(tweens->defaultEase(), Ease::OutQuad);
    tb::TweenLocalMove(a->transform(), {1, 0, 0}, 1.0f);
    tweens->SetDefaultEase(Ease::Linear);
    tb::TweenLocalMove(b->transform(), {1, 0, 0}, 1.0f);
    tb::TweenLocalMove(c->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::InQuad).SetEase(Ease::Default);
    Frames(30);
    EXPECT_NEAR(X(a), 0.75, 1e-4);  // created before the switch
    EXPECT_NEAR(X(b), 0.5, 1e-4);
    EXPECT_NEAR(X(c), 0.5, 1e-4);  // Ease::Default names the current default
    tweens->SetDefaultEase(Ease::Default);
    EXPECT_EQ(tweens->defaultEase(), Ease::OutQuad);
}

TEST_F(TweenTiming, DelayWaitsThenReadsTheStartValueWhenItStarts) {
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnStart(Note("start"))
        .OnComplete(Note("done"));
    Frames(20);
    a->transform().SetLocalPosition({4, 0, 0});  // moved during the delay
    Frames(9);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(X(a), 4.0f);
    Frames(31);
    EXPECT_NEAR(X(a), 7.0f, 1e-3);  // half-way from 4, where it was at its start
    Frames(30);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_THAT(log, ElementsAre("start@30", "done@90"));
}

struct LoopCase {
    int loops;
    LoopType type;
    int frames;
    float expected;
    bool active;
};

TEST_F(TweenTiming, LoopsRestartYoyoAndRunForever) {
    // Each case: a 1 s Linear move 0 -> 10, read after `frames` frames.
    const LoopCase cases[] = {
        {2, LoopType::Restart, 30, 5.0f, true},    {2, LoopType::Restart, 90, 5.0f, true},
        {2, LoopType::Restart, 120, 10.0f, false}, {2, LoopType::Yoyo, 90, 5.0f, true},
        {2, LoopType::Yoyo, 105, 2.5f, true},      {2, LoopType::Yoyo, 120, 0.0f, false},
        {3, LoopType::Yoyo, 180, 10.0f, false},    {-1, LoopType::Restart, 615, 2.5f, true},
        {-1, LoopType::Yoyo, 675, 7.5f, true},     {0, LoopType::Restart, 60, 10.0f, false},
    };
    for (const LoopCase& lc : cases) {
        SCOPED_TRACE(::testing::Message()
                     << lc.loops << " loops, type " << int(lc.type) << ", " << lc.frames << " frames");
        a->transform().SetLocalPosition({0, 0, 0});
        int completed = 0;
        tb::Tween t = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f)
                          .SetEase(Ease::Linear)
                          .SetLoops(lc.loops, lc.type)
                          .OnComplete([&] { ++completed; });
        Frames(lc.frames);
        EXPECT_NEAR(X(a), lc.expected, 1e-3);
        EXPECT_EQ(t.IsActive(), lc.active);
        EXPECT_EQ(completed, lc.active ? 0 : 1);
        tweens->KillAll();
        Frames(1);
    }
}

TEST_F(TweenTiming, FromRelativeAndSpeedBased) {
    // From: starts there at once, even during a delay.
    tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(1.0f)
        .From(glm::vec3(-10, 0, 0));
    EXPECT_EQ(X(a), -10.0f);
    // Relative: the end is an offset from where it starts.
    b->transform().SetLocalPosition({2, 0, 0});
    tb::TweenLocalMove(b->transform(), {3, 0, 0}, 1.0f).SetEase(Ease::Linear).SetRelative();
    // Speed-based: 10 units at 5 units per second take 2 s.
    tb::Tween speed =
        tb::TweenLocalMove(c->transform(), {10, 0, 0}, 5.0f).SetEase(Ease::Linear).SetSpeedBased();
    Frames(60);
    EXPECT_NEAR(X(a), -10.0f, 1e-3);  // the delay has only just ended
    EXPECT_EQ(X(b), 5.0f);
    EXPECT_NEAR(X(c), 5.0f, 1e-3);
    EXPECT_FLOAT_EQ(speed.Duration(), 2.0f);
    Frames(60);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_EQ(X(c), 10.0f);
    EXPECT_FALSE(speed.IsActive());
}

TEST_F(TweenTiming, OneAxisMovesLeaveTheOtherAxesToOthers) {
    a->transform().SetLocalPosition({1, 0, 2});
    tb::TweenLocalMoveY(a->transform(), 4.0f, 1.0f).SetEase(Ease::Linear);
    for (int i = 1; i <= 30; ++i) {
        // Something else drives X meanwhile.
        a->transform().SetLocalPosition({float(i), a->transform().localPosition().y, 2.0f});
        Frames(1);
    }
    EXPECT_EQ(a->transform().localPosition().x, 30.0f);
    EXPECT_NEAR(a->transform().localPosition().y, 2.0f, 1e-3);
    EXPECT_EQ(a->transform().localPosition().z, 2.0f);
    // World Y under a raised parent, from a given height.
    b->transform().SetPosition({0, 10, 0});
    c->transform().SetParent(&b->transform(), false);
    tb::TweenMoveY(c->transform(), 0.0f, 0.5f).From(20.0f);
    EXPECT_NEAR(c->transform().position().y, 20.0f, 1e-4);
    Frames(30);
    EXPECT_NEAR(c->transform().position().y, 0.0f, 1e-4);
    EXPECT_NEAR(c->transform().localPosition().y, -10.0f, 1e-4);
}

TEST_F(TweenTiming, ValueTweensReachMembersAndLambdas) {
    tb::TweenFloat(*panel, &Panel::alpha, &Panel::SetAlpha, 1.0f, 0.5f).SetEase(Ease::Linear);
    tb::TweenVec4(*panel, &Panel::color, &Panel::SetColor, glm::vec4(1, 1, 1, 0), 0.5f)
        .SetEase(Ease::Linear)
        .SetDelay(0.25f);
    glm::vec2 anchored(0, -300);
    tb::TweenVec2(
        *a, [&] { return anchored; }, [&](glm::vec2 v) { anchored = v; }, glm::vec2(0, 100), 0.5f)
        .SetEase(Ease::Linear);
    float fill = 1.0f;
    tb::TweenFloat(
        *panel, [&](Panel&) { return fill; }, [&](Panel&, float v) { fill = v; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(panel->alpha(), 0.5f, 1e-4);
    EXPECT_NEAR(panel->color().a, 1.0f, 1e-4);  // its delay has just ended
    EXPECT_NEAR(anchored.y, -100.0f, 1e-2);
    EXPECT_NEAR(fill, 0.75f, 1e-4);
    Frames(15);
    EXPECT_EQ(panel->alpha(), 1.0f);
    EXPECT_NEAR(panel->color().a, 0.5f, 1e-4);
    EXPECT_EQ(anchored, glm::vec2(0, 100));
    Frames(15);
    EXPECT_EQ(panel->color(), glm::vec4(1, 1, 1, 0));
    // A value tween's From must have its type.
    tb::TweenFloat(*panel, &Panel::alpha, &Panel::SetAlpha, 1.0f, 0.5f).From(glm::vec3(5.0f));
    EXPECT_EQ(panel->alpha(), 1.0f);
    tb::TweenFloat(*panel, &Panel::alpha, &Panel::SetAlpha, 1.0f, 0.5f).From(0.0f);
    EXPECT_EQ(panel->alpha(), 0.0f);
}

// How far apart two rotations are, by components (q and -q are the same
// rotation); acos near 1 is too coarse in float for this.
float RotationDistance(const glm::quat& x, const glm::quat& y) {
    const glm::vec4 p(x.x, x.y, x.z, x.w), q(y.x, y.y, y.z, y.w);
    return std::min(glm::length(p - q), glm::length(p + q));
}

TEST_F(TweenTiming, RotationsTakeTheShortTurnOrCountWholeTurns) {
    tb::Transform& ta = a->transform();
    ta.SetLocalEulerAngles({0, 350, 0});
    tb::TweenLocalRotate(ta, glm::vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    // Beyond 360: two whole turns are counted as such.
    tb::TweenLocalRotate(b->transform(), glm::vec3(0, 0, 720), 1.0f, tb::RotateMode::FastBeyond360)
        .SetEase(Ease::Linear);
    // Relative: adds a turn about the object's own axes.
    c->transform().SetLocalEulerAngles({90, 0, 0});
    tb::TweenLocalRotate(c->transform(), glm::vec3(0, 0, 30), 0.5f).SetRelative();
    const glm::quat identity(1, 0, 0, 0);
    Frames(30);
    EXPECT_LT(RotationDistance(ta.localRotation(), identity), 1e-4f);  // through 360, not back across 180
    EXPECT_LT(RotationDistance(b->transform().localRotation(), identity), 1e-4f);  // one whole turn in
    Frames(15);
    EXPECT_LT(RotationDistance(b->transform().localRotation(),
                               glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1))),
              1e-4f);  // a turn and a half in
    Frames(15);
    tb::Transform expected(*c);
    expected.SetLocalEulerAngles({90, 0, 30});  // same convention: Z, then X, then Y
    EXPECT_LT(RotationDistance(c->transform().localRotation(), expected.localRotation()), 1e-4f);
    EXPECT_LT(RotationDistance(ta.localRotation(), glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0))),
              1e-4f);
    // World rotation under a turned parent, to a quaternion.
    const glm::quat goal = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    b->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    c->transform().SetParent(&b->transform());
    tb::TweenRotate(c->transform(), goal, 0.5f).SetEase(Ease::OutElastic);
    Frames(30);
    EXPECT_LT(RotationDistance(c->transform().rotation(), goal), 1e-4f);
}

TEST_F(TweenTiming, ShakesStayWithinStrengthAndLandBackExactly) {
    tb::Transform& ta = a->transform();
    ta.SetLocalPosition({1, 2, 3});
    tb::TweenShakePosition(ta, 0.5f, glm::vec3(0.5f, 0.0f, 0.0f), 10, 90.0f);
    c->transform().SetLocalEulerAngles({0, 0, 15});
    const glm::quat startRotation = c->transform().localRotation();
    tb::TweenShakeRotation(c->transform(), 0.3f, glm::vec3(0, 0, 90), 10, 90.0f);
    float largest = 0.0f;
    int sides = 0;
    float last = 0.0f;
    for (int i = 0; i < 29; ++i) {
        Frames(1);
        const glm::vec3 p = ta.localPosition();
        EXPECT_EQ(p.y, 2.0f);
        EXPECT_EQ(p.z, 3.0f);
        const float off = p.x - 1.0f;
        EXPECT_LE(std::abs(off), 0.5f + 1e-4f);
        largest = std::max(largest, std::abs(off));
        if (off * last < 0.0f) ++sides;
        if (off != 0.0f) last = off;
    }
    EXPECT_GT(largest, 0.2f);
    EXPECT_GE(sides, 3);  // back and forth, not a drift
    Frames(1);
    EXPECT_EQ(ta.localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(c->transform().localRotation(), startRotation);
}

TEST(TweenDeterminism, ShakesAreTheSameForTheSameSeed) {
    auto run = [](std::vector<float>& out) {
        test::EngineFixture game;
        tb::TweenManager manager(*game.engine);
        tb::GameObject* object = nullptr;
        game.engine->scenes().RegisterScene(0, "S", [&](tb::Scene& s) { object = &s.CreateObject("O"); });
        game.engine->scenes().LoadScene(0);
        tb::TweenShakePosition(object->transform(), 1.0f, 2.0f, 12, 120.0f, false);
        for (int i = 0; i < 50; ++i) {
            game.Frames(1);
            const glm::vec3 p = object->transform().localPosition();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
    };
    std::vector<float> first, second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[30], 0.0f);
}

TEST_F(TweenTiming, JumpsArcAboveTheTrackAndLandOnTheTarget) {
    tb::Transform& ta = a->transform();
    ta.SetPosition({0, 1, 0});
    tb::TweenJump(ta, {10, 1, 0}, 3.0f, 1, 1.0f).SetEase(Ease::Linear);
    b->transform().SetPosition({0, 0, 0});
    tb::TweenJump(b->transform(), {0, 0, 4}, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(ta.position().y, 1.0f + 3.0f * 0.75f, 1e-3);
    EXPECT_NEAR(b->transform().position().y, 2.0f, 1e-3);  // the top of the first of two hops
    Frames(15);
    EXPECT_NEAR(ta.position().x, 5.0f, 1e-3);
    EXPECT_NEAR(ta.position().y, 4.0f, 1e-3);              // the top of the one hop
    EXPECT_NEAR(b->transform().position().y, 0.0f, 1e-3);  // touching down between hops
    Frames(30);
    EXPECT_EQ(ta.position(), glm::vec3(10, 1, 0));
    EXPECT_EQ(b->transform().position(), glm::vec3(0, 0, 4));
}

TEST_F(TweenTiming, PunchesSwingOutAndSettleOnTheStart) {
    tb::Transform& ta = a->transform();
    ta.SetLocalScale(glm::vec3(2.0f));
    tb::TweenPunchScale(ta, glm::vec3(0.5f), 0.5f, 10, 1.0f);
    tb::TweenPunchScale(b->transform(), glm::vec3(0.5f), 0.5f, 10, 0.0f);
    float high = 0.0f, low = 10.0f, lowStiff = 10.0f;
    for (int i = 0; i < 29; ++i) {
        Frames(1);
        high = std::max(high, ta.localScale().x);
        low = std::min(low, ta.localScale().x);
        lowStiff = std::min(lowStiff, b->transform().localScale().x);
    }
    EXPECT_GT(high, 2.2f);
    EXPECT_LT(high, 2.5f);
    EXPECT_LT(low, 1.95f);      // elastic: swings back past the start
    EXPECT_GE(lowStiff, 1.0f);  // elasticity 0: never below the start
    Frames(1);
    EXPECT_EQ(ta.localScale(), glm::vec3(2.0f));
    EXPECT_EQ(b->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(TweenTiming, PopupFadesInWhileItsBodyScalesInWithOutElastic) {
    // How a popup shows: the panel group fades in over 0.5 s while the body
    // grows from nothing to its own size with OutElastic. `panel` stands in
    // for the panel group, `b` for the body.
    const glm::vec3 origin(2.0f, 2.0f, 1.0f);
    b->transform().SetLocalScale(origin);
    auto show = [&] {
        tb::KillTweensOf(*panel);
        tb::KillTweensOf(b->transform());
        tb::TweenFloat(*panel, &Panel::alpha, &Panel::SetAlpha, 1.0f, 0.5f);
        b->transform().SetLocalScale(glm::vec3(0.0f));
        tb::TweenScale(b->transform(), origin, 0.5f).SetEase(Ease::OutElastic);
    };
    show();
    Frames(6);  // 0.1 s: t = 0.2, where OutElastic overshoots by an eighth
    EXPECT_NEAR(b->transform().localScale().x, 2.0f * 1.125f, 1e-3);
    EXPECT_NEAR(panel->alpha(), 1.0f - 0.8f * 0.8f, 1e-3);  // the default easing, OutQuad
    show();  // shown again mid-way: starts over, no two tweens fighting
    EXPECT_EQ(tweens->CountTweensOf(*b), 1);
    Frames(30);
    EXPECT_EQ(panel->alpha(), 1.0f);
    EXPECT_EQ(b->transform().localScale(), origin);
}

TEST_F(TweenTiming, PauseHoldsTheTweenAndPlayResumesIt) {
    tb::Tween t = tb::TweenLocalMove(a->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    Frames(30);
    EXPECT_NEAR(X(a), 5.0f, 1e-3);
    EXPECT_NEAR(t.Elapsed(), 0.5f, 1e-4);
    t.Play();
    Frames(30);
    EXPECT_EQ(X(a), 10.0f);
}

TEST_F(TweenTiming, TweensStartedInUpdateStepInTheSameFrame) {
    panel->onUpdate = [this](Panel& p) {
        tb::TweenLocalMove(p.transform(), {60, 0, 0}, 1.0f).SetEase(Ease::Linear);
        p.onUpdate = nullptr;
    };
    Frames(1);  // the first frame runs Start then Update, then the tween phase
    EXPECT_NEAR(X(a), 1.0f, 1e-4);
    Frames(59);
    EXPECT_EQ(X(a), 60.0f);
}

}  // namespace
