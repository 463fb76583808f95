// The avatar on a floor: joystick and keys, facing, the walk and idle
// blends, dozing off, postures with their tools, sound and speed, the
// level-up freeze and the speed bonus.
#include <glm/geometric.hpp>

#include "PlayerWorld.h"
#include "core/EventDispatcher.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/RectTransform.h"
#include "player/AvatarPrefabs.h"
#include "player/PlayerController.h"
#include "player/SleepFx.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// Drives the avatar on a bare floor with injected keys, a simulated finger and posted posture
// events, then reads its position, animator, sound source, tools and speed. SetUp builds it with a
// resting speed of 4 and a joystick that fills the canvas, and lets it settle first so that walks
// start on the ground. Expected distances and speeds all derive from that 4: half while working,
// one and a half times with the bonus.
struct PlayerControllerTest : ::testing::Test {
    std::unique_ptr<test::PlayerWorld> world;
    tb::Handle<PlayerController> player;
    tb::Handle<tb::JoystickView> stick;

    void SetUp() override {
        world = std::make_unique<test::PlayerWorld>([this](tb::Scene& s) {
            auto& avatar = s.CreateObject("Player");
            PlayerController& p = BuildPlayer(avatar, PlayerSettings{4.0f, -20.0f});
            player = &p;
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<tb::Canvas>();
            auto& full = tb::CreateUiObject(canvas, "Joystick");
            tb::RectOf(full).SetAnchors({0, 0}, {1, 1});
            // Anchors at opposite corners with no extra size stretch the joystick over the whole
            // canvas, so the finger position used below lands on it.
            tb::RectOf(full).SetSizeDelta({0, 0});
            stick = &full.AddComponent<tb::JoystickView>();
            p.joystick = stick.Get();
        });
        world->Frames(10);  // settles on the floor
    }
    PlayerController& P() { return *player; }
    glm::vec3 Pos() { return P().transform().position(); }
    tb::Animator& Anim() { return *P().anim; }
    // The source belongs to the audio manager, so tests compare play counts with an earlier
    // reading instead of expecting them to start from zero.
    tb::AudioSource& Sound() { return *AudioManager::instance->sourceSound; }
    // The avatar reacts inside this call, so tests can check trigger, tools and speed straight
    // after it without running a frame.
    void Post(StatusPlayer s) { EventDispatcher::Instance().PostEvent<EventID::OnChangeAnimPlayer>(s); }
    // Presses the finger in the lower screen and drags it right: the joystick points +X.
    void JoystickRight() {
        // Press and move go into separate frames, so the joystick has a starting point before the
        // finger leaves it.
        world->Frames(1, [&] { world->input.InjectPointerDown({270, 800}); });
        world->Frames(1, [&] { world->input.InjectPointerMove({370, 800}); });
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_GT(stick->Direction().x, 0.9f);
    }
    // Metres walked in one second of holding +X.
    float WalkedInOneSecond() {
        // Measures along X alone and lets the keys go afterwards, so calls can follow one another
        // in a test.
        const glm::vec3 from = Pos();
        world->Hold(1, 0);
        world->Seconds(1.0);
        world->Release();
        world->Frames(1);
        return Pos().x - from.x;
    }
};

TEST_F(PlayerControllerTest, KeysDriveTheAvatarWhenTheyAreNotAtRestOtherwiseTheJoystick) {
    JoystickRight();
    const glm::vec3 a = Pos();
    world->Seconds(0.5);
    EXPECT_GT(Pos().x - a.x, 1.5f);
    EXPECT_NEAR(Pos().z, a.z, 0.01f);

    // Joystick still right, the up key held: the avatar goes forward (+Z) and faces it.
    const glm::vec3 b = Pos();
    // The finger is still down and pulling right. That X stays put shows that the keys replace the
    // joystick's direction instead of being added to it.
    world->input.InjectAxis(tb::Axis::Vertical, 1.0f);
    world->Seconds(0.5);
    EXPECT_NEAR(Pos().x, b.x, 0.01f);
    EXPECT_GT(Pos().z - b.z, 1.5f);
    EXPECT_GT(P().transform().forward().z, 0.99f);
}

// Follows one timeline. The walk blend is about half up after 0.1 s and full by 0.3 s; on release
// it is half down at 0.5 s and gone by 1.05 s. Sleep comes five seconds after the blend ends,
// about 6 s from release, so the checks at 5.85 s and 6.25 s fall either side of it.
TEST_F(PlayerControllerTest, LettingGoKeepsTheFacingStopsTheWalkAndDozesOffUntilTheNextInput) {
    world->Hold(1, 0);
    world->Seconds(0.1);
    EXPECT_GT(Anim().GetFloat("velocity"), 0.3f);
    EXPECT_LT(Anim().GetFloat("velocity"), 0.7f);
    world->Seconds(0.2);
    EXPECT_FLOAT_EQ(Anim().GetFloat("velocity"), 1.0f);

    world->Release();
    world->Seconds(0.5);
    EXPECT_GT(P().transform().forward().x, 0.99f) << "the avatar keeps facing its last direction";
    EXPECT_GT(Anim().GetFloat("velocity"), 0.3f);
    EXPECT_LT(Anim().GetFloat("velocity"), 0.7f);
    world->Seconds(0.55);
    EXPECT_LE(Anim().GetFloat("velocity"), 1e-4f) << "idle within a second";

    tb::GameObject& fx = *P().fxSleep;
    world->Seconds(4.8);
    EXPECT_FALSE(fx.activeSelf());
    world->Seconds(0.4);
    EXPECT_TRUE(fx.activeSelf()) << "five seconds of stillness after the idle blend ran out";
    EXPECT_TRUE(Anim().GetBool("sleep"));
    // The flag is set at once, but the animator needs time to move into its sleep state.
    world->Seconds(1.0);
    EXPECT_TRUE(Anim().IsInState("sleep"));

    world->Frames(1, [&] { world->Hold(0, 1); });
    EXPECT_FALSE(fx.activeSelf()) << "the first input wakes the avatar";
    EXPECT_FALSE(Anim().GetBool("sleep"));
}

TEST_F(PlayerControllerTest, WateringTwiceFiresOneTriggerPlaysTheSoundTwiceAndHalvesTheSpeedOnce) {
    const int before = Sound().PlayCount();
    Post(StatusPlayer::tuoinuoc);
    // Read before any frame runs, because the animator uses up the trigger when it enters the
    // state.
    EXPECT_TRUE(Anim().IsTriggerSet("tuoinuoc"));
    world->Frames(1);
    EXPECT_TRUE(Anim().IsInState("tuoinuoc", 1));
    Post(StatusPlayer::tuoinuoc);
    EXPECT_FALSE(Anim().IsTriggerSet("tuoinuoc")) << "the posture did not change: no second trigger";
    EXPECT_EQ(Sound().PlayCount(), before + 2);
    ASSERT_TRUE(Sound().LastPlay().has_value());
    EXPECT_EQ(Sound().LastPlay()->clip.Name(), "sfx_14");
    // Half of the resting 4, not half of the current speed: a second halving would give 1.
    EXPECT_FLOAT_EQ(P()._speed, 2.0f);
    EXPECT_EQ(P().currentStatusPlayer, StatusPlayer::tuoinuoc);
    // Repeating a posture must not overwrite the previous one, or this would read tuoinuoc.
    EXPECT_EQ(P().lastStatusPlayer, StatusPlayer::none);
    EXPECT_FALSE(P().FarmTools[0]->activeSelf());
    EXPECT_FALSE(P().FarmTools[1]->activeSelf());
    EXPECT_TRUE(P().FarmTools[2]->activeSelf());
    EXPECT_NEAR(WalkedInOneSecond(), 2.0f, 0.1f);
}

TEST_F(PlayerControllerTest, FreeAfterWateringStopsTheSoundHidesTheCanAndRestoresTheSpeed) {
    Post(StatusPlayer::tuoinuoc);
    ASSERT_TRUE(Sound().IsPlaying());
    Post(StatusPlayer::free);
    EXPECT_FALSE(Sound().IsPlaying());
    EXPECT_FALSE(P().FarmTools[2]->activeSelf());
    EXPECT_EQ(P().lastStatusPlayer, StatusPlayer::tuoinuoc);
    EXPECT_FLOAT_EQ(P()._speed, 4.0f);
    EXPECT_NEAR(WalkedInOneSecond(), 4.0f, 0.15f);
}

// The postures run one after another on the same avatar, so each must also put away the tool
// before it. A tool of -1 equals no index, which means all three have to be hidden.
TEST_F(PlayerControllerTest, EachPostureShowsOnlyItsTool) {
    struct Case {
        StatusPlayer s;
        int tool;  // -1: none
    } cases[] = {{StatusPlayer::gieohat, 0}, {StatusPlayer::thuhoach, 1}, {StatusPlayer::tuoinuoc, 2},
                 {StatusPlayer::free, -1}, {StatusPlayer::none, -1}};
    for (const Case& c : cases) {
        Post(c.s);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(P().FarmTools[size_t(i)]->activeSelf(), i == c.tool) << EnumName(c.s, kStatusPlayerNames);
    }
}

// Starts 3 m up to show that the freeze stops falling as well as walking: with a key held for a
// second, neither X nor Y may change.
TEST_F(PlayerControllerTest, TheLevelUpPopupFreezesTheAvatarEvenInTheAir) {
    P().transform().SetPosition({0.0f, 3.0f, 0.0f});
    P().SetLevelUpShowing(true);
    world->Hold(1, 0);
    world->Seconds(1.0);
    EXPECT_NEAR(Pos().x, 0.0f, 1e-4f);
    EXPECT_NEAR(Pos().y, 3.0f, 1e-4f);
    P().SetLevelUpShowing(false);
    world->Release();
    world->Seconds(1.5);
    EXPECT_NEAR(Pos().y, 0.0f, 0.1f) << "falls to the floor once the popup closes";
    EXPECT_TRUE(P().controller->isGrounded());
}

// The bonus multiplies by one and a half, not two: 4 becomes 6, and a working posture halves that
// to 3, three quarters of the resting speed. Once the bonus is off and the posture is free, the
// speed must be exactly 4 again, with nothing left over from either factor.
TEST_F(PlayerControllerTest, DoubleSpeedThenAWorkingPostureWalksAtThreeQuarters) {
    P().DoubleSpeed(true);
    EXPECT_FLOAT_EQ(P()._speed, 6.0f);
    EXPECT_NEAR(WalkedInOneSecond(), 6.0f, 0.2f);
    Post(StatusPlayer::gieohat);
    EXPECT_FLOAT_EQ(P()._speed, 3.0f);
    EXPECT_NEAR(WalkedInOneSecond(), 3.0f, 0.15f);
    P().DoubleSpeed(false);
    Post(StatusPlayer::free);
    EXPECT_FLOAT_EQ(P()._speed, 4.0f);
}

// The whole 2.5 m happens inside the call; no frame runs between the two readings.
TEST_F(PlayerControllerTest, SidePosStepsRightThroughTheMover) {
    const glm::vec3 a = Pos();
    P().SidePos();
    EXPECT_NEAR(Pos().x - a.x, 2.5f, 0.01f);
}

TEST_F(PlayerControllerTest, SleepPuffsFollowTheAnimationBeat) {
    world->Seconds(7.5);  // idle, asleep; the sleep clip beats "zzz" on entry and every 2.5 s
    ASSERT_TRUE(P().fxSleep->activeSelf());
    auto* fx = P().fxSleep->GetComponent<SleepFx>();
    ASSERT_NE(fx, nullptr);
    EXPECT_GE(fx->LivePuffs(), 1);
    world->Frames(1, [&] { world->Hold(1, 0); });
    // Waking removes the puffs already in the air within one frame instead of letting them fade
    // out.
    EXPECT_EQ(fx->LivePuffs(), 0);
}

}  // namespace
