// Animators: triggers fire once and never linger, parameter conditions and
// exit times drive transitions, playback speed scales time, layers mix,
// crossfades stay continuous, clip events reach listeners, and the shipped
// controllers pose the farmer, customers, animals, chest, machines and trees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "platform/anim/PartAttachment.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace {

using test::AnimFixture;

// a -> b on "go" (from any state), b -> c on "next", c -> a on "n == 2";
// a second layer also listens to "go".
const char* kMachine = R"({
  "parameters": [
    {"name": "go", "type": "trigger"}, {"name": "next", "type": "trigger"},
    {"name": "n", "type": "int", "default": 1}
  ],
  "layers": [
    {"name": "base", "states": [{"name": "a"}, {"name": "b"}, {"name": "c"}],
     "transitions": [
       {"from": "any", "to": "b", "when": "go", "duration": 0},
       {"from": "b", "to": "c", "when": "next", "duration": 0},
       {"from": "c", "to": "a", "when": "n == 2", "duration": 0}
     ]},
    {"name": "upper", "states": [{"name": "x"}, {"name": "y"}],
     "transitions": [{"from": "x", "to": "y", "when": "go", "duration": 0}]}
  ]
})";

// Runs a small inline state machine on an object with no model, so these tests cover transitions
// and parameters without depending on a shipped controller or a pose.
class Triggers : public AnimFixture {
protected:
    tb::Animator* anim = nullptr;
    void SetUp() override {
        // The scene owns the object and its animator; this pointer is borrowed and stays usable
        // while the object lives. SetUp runs after the fixture's constructor, so `scene` is
        // already loaded here.
        anim = &scene->CreateObject("Thing").AddComponent<tb::Animator>();
        anim->SetController(Controller(kMachine));
    }
};

TEST_F(Triggers, FireOnceInEveryLayerAndAreGoneAfterTheStep) {
    anim->SetTrigger("go");
    EXPECT_TRUE(anim->IsTriggerSet("go"));
    Frames(1);
    EXPECT_EQ(anim->CurrentState(0), "b");
    EXPECT_EQ(anim->CurrentState(1), "y") << "every layer sees the trigger";
    EXPECT_FALSE(anim->IsTriggerSet("go")) << "consumed";

    // Play forces the base layer back to "a" without a trigger. The "any" to "b" transition could
    // fire from there, so a leftover "go" would show up as "b" within the next three steps.
    anim->Play("a");
    Frames(3);
    EXPECT_EQ(anim->CurrentState(0), "a") << "a consumed trigger does not fire again";
}

TEST_F(Triggers, UnusedTriggersAreDroppedNotKeptForLater) {
    anim->SetTrigger("next");  // nothing leaves "a" on "next"
    Frames(1);
    EXPECT_FALSE(anim->IsTriggerSet("next"));
    anim->SetTrigger("go");
    Frames(1);
    ASSERT_EQ(anim->CurrentState(), "b");
    // In "b" the "next" transition is open, so a trigger kept from the earlier step would lead to
    // "c" during these frames.
    Frames(5);
    EXPECT_EQ(anim->CurrentState(), "b") << "the early \"next\" must not fire now";

    // Pending triggers die with the object's active period.
    anim->SetTrigger("next");
    // The object goes inactive before a step can use the trigger. After it is active again the
    // state must still be "b": "c" would mean the trigger survived, "a" that the state machine had
    // restarted.
    anim->gameObject().SetActive(false);
    anim->gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "b");
}

TEST_F(Triggers, IntConditionsAndUnknownNamesAreSafe) {
    int warnings = 0;
    auto previous = tb::Log::SetSink([&](tb::LogLevel level, std::string_view) {
        if (level == tb::LogLevel::Warn) ++warnings;
    });
    anim->SetTrigger("go");
    Frames(1);
    anim->SetTrigger("next");
    Frames(1);
    ASSERT_EQ(anim->CurrentState(), "c");
    // The way out of "c" needs n to equal 2. The default of 1 has not opened it, and 3 checks that
    // a larger value does not count either.
    anim->SetInteger("n", 3);
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "c");
    anim->SetInteger("n", 2);
    Frames(1);
    EXPECT_EQ(anim->CurrentState(), "a");
    EXPECT_EQ(anim->GetInteger("n"), 2);

    anim->SetFloat("velocity", 1.0f);  // no such parameter
    anim->SetFloat("velocity", 2.0f);
    anim->SetFloat("n", 1.0f);  // wrong type: ignored
    anim->Play("nowhere");
    EXPECT_EQ(anim->GetInteger("n"), 2);
    // The three are "velocity" (two calls, one warning), "n" set as a float although it is an int,
    // and the unknown state "nowhere". The valid calls before them must add nothing to the count.
    EXPECT_EQ(warnings, 3) << "each bad name is reported once";
    tb::Log::SetSink(previous);
}

// One hen goes through the rows in order, so each row starts from the state the row above left
// behind. Reordering rows changes what they test.
TEST_F(AnimFixture, ParameterConditionsDriveTheHen) {
    tb::Animator& hen = Spawn("hen", "hen");
    const struct {
        const char* what;
        float velocity;
        bool sleep;
        const char* state;
    } steps[] = {
        {"standing", 0.0f, false, "idle"},
        {"walking", 0.6f, false, "walk"},
        {"slowing to a stop", 0.05f, false, "idle"},
        {"dozing off", 0.0f, true, "sleep"},
        {"pushed while asleep", 0.8f, true, "sleep"},
        {"waking while pushed", 0.8f, false, "idle"},
        {"then walking", 0.8f, false, "walk"},
        {"asleep on its feet", 0.8f, true, "sleep"},
    };
    for (const auto& s : steps) {
        hen.SetFloat("velocity", s.velocity);
        hen.SetBool("sleep", s.sleep);
        // A single step per row shows that at most one transition is taken per step here. On
        // waking at velocity 0.8 the hen is first "idle", and the next row, with the same inputs,
        // gets it to "walk".
        Frames(1);
        EXPECT_EQ(hen.CurrentState(), s.state) << s.what;
    }
}

TEST_F(AnimFixture, SpeedScalesTimeAndExitTimes) {
    // The customer's gesture lasts 1.6 s of clip time, then returns to idle.
    tb::Animator& slow = Spawn("customer_a", "customer");
    tb::Animator& fast = Spawn("customer_b", "customer");
    fast.speed = 1.3f;
    for (tb::Animator* a : {&slow, &fast}) a->SetTrigger("actionrd");
    // 30 steps are 0.5 s, and the step that takes the trigger already counts as playing time. The
    // slow one is therefore at 0.5 / 1.6 = 0.3125, the fast one at 0.65 / 1.6, about 0.406.
    Frames(30);
    ASSERT_EQ(fast.CurrentState(), "actionrd");
    EXPECT_NEAR(slow.NormalizedTime(), 0.5f / 1.6f, 1e-4f);
    EXPECT_NEAR(fast.NormalizedTime(), 1.3f * 0.5f / 1.6f, 1e-4f);

    // The exit time is compared with the time reached by earlier steps. Step 74 starts at 73 * 1.3
    // / 60 = 1.58 s and stays in the gesture; it ends at 1.603 s, so step 75 leaves.
    Frames(74 - 30);
    EXPECT_EQ(fast.CurrentState(), "actionrd");
    Frames(1);  // 74 steps of 1.3/60 passed 1.6 s before this step
    EXPECT_EQ(fast.CurrentState(), "idle");
    EXPECT_EQ(slow.CurrentState(), "actionrd");
    // At normal speed 1.6 s takes 96 steps, so 100 steps in total are enough for the slow
    // customer, which at step 75 was only at 1.25 s.
    Frames(100 - 75);
    EXPECT_EQ(slow.CurrentState(), "idle");

    // Speed 0 stops clip time but not the state machine: the trigger is still taken, and the
    // gesture then stays at its first instant.
    slow.speed = 0.0f;
    slow.SetTrigger("actionrd");
    Frames(30);
    EXPECT_EQ(slow.NormalizedTime(), 0.0f) << "speed 0 holds the pose";
}

TEST_F(AnimFixture, FarmerStandsStillAtRestAndSwingsOppositeLegsWhenWalking) {
    tb::Animator& farmer = Spawn("farmer", "farmer");
    Frames(90);
    for (const char* part : {"body", "head", "armL", "armR", "legL", "legR"})
        EXPECT_LT(TurnDegrees(farmer, part), 3.5f) << part << " at rest";
    EXPECT_LT(glm::length(Move(farmer, "body")), 0.01f) << "breathing only";

    // Measures one stride at the given velocity and returns the largest turn of the left leg. It
    // goes on with the same farmer, so the second call blends from the first call's walk.
    auto swing = [&](float velocity) {
        farmer.SetFloat("velocity", velocity);
        Frames(12);  // let the blend settle
        float most = 0.0f;
        int opposite = 0;
        // A copy, not a reference: PartPose returns the live matrix, which would change with the
        // next step and always equal itself.
        glm::mat4 before = PartPose(farmer, "legL");
        int changed = 0;
        for (int i = 0; i < 48; ++i) {  // one 0.8 s stride
            Frames(1);
            const glm::vec3 l = Down(farmer, "legL"), r = Down(farmer, "legR");
            most = std::max(most, TurnDegrees(farmer, "legL"));
            // The legs' forward parts must cancel out. At a 28 degree swing one leg points about
            // 0.47 forward and the other 0.47 back, so legs moving together would be far outside
            // the 0.02 tolerance.
            if (std::abs(l.z + r.z) < 0.02f) ++opposite;
            if (PartPose(farmer, "legL") != before) ++changed;
            before = PartPose(farmer, "legL");
        }
        EXPECT_EQ(opposite, 48) << "one leg forward while the other is back, velocity " << velocity;
        EXPECT_EQ(changed, 48) << "the legs move every frame, velocity " << velocity;
        return most;
    };
    EXPECT_NEAR(swing(1.0f), 28.0f, 0.5f);
    EXPECT_NEAR(swing(0.5f), 14.0f, 0.5f) << "half the walk blend swings half as far";
}

// The avatar's posture sequence: each trigger switches the working pose on
// the posture layer while the legs keep walking on the base layer.
TEST_F(AnimFixture, FarmerPosturesFollowTheirTriggers) {
    tb::Animator& farmer = Spawn("farmer", "farmer");
    // This farmer is the reference for the exact pose comparisons below. It gets the same velocity
    // on the same frame, so both walks stay in phase; starting it later would make the leg and
    // body matrices differ.
    tb::Animator& plain = Spawn("farmer", "farmer");  // walks along, never works
    for (tb::Animator* a : {&farmer, &plain}) a->SetFloat("velocity", 1.0f);
    Frames(20);

    const struct {
        const char* trigger;
        const char* state;
        std::function<void()> check;
    } steps[] = {
        {"gieohat", "gieohat",
         [&] { EXPECT_GT(Down(farmer, "armL").z, 0.5f) << "the seed bag is held in front"; }},
        {"thuhoach", "thuhoach",
         [&] { EXPECT_GT(Down(farmer, "armR").z, 0.5f) << "the sickle arm reaches forward"; }},
        {"tuoinuoc", "tuoinuoc", [&] { EXPECT_GT(Down(farmer, "armR").z, 0.75f) << "the can is held out"; }},
        {"free", "free",
         [&] {
             EXPECT_EQ(PartPose(farmer, "armR"), PartPose(plain, "armR")) << "free arms swing with the walk";
             EXPECT_EQ(PartPose(farmer, "armL"), PartPose(plain, "armL"));
         }},
    };
    // Each posture fades from the one before it, so the row order matters. "free" comes last to
    // show that the arms return exactly to the base layer's walk after a working pose.
    for (const auto& s : steps) {
        farmer.SetTrigger(s.trigger);
        Frames(1);
        // CurrentState names the target as soon as the fade begins, so the state is checked after
        // one step, but the pose only after 19 steps, about 0.32 s.
        EXPECT_EQ(farmer.CurrentState(1), s.state);
        EXPECT_TRUE(farmer.IsInTransition(1)) << "postures fade in";
        EXPECT_EQ(farmer.CurrentState(0), "locomotion") << "the walk goes on";
        Frames(18);  // past the 0.2 s fade
        EXPECT_FALSE(farmer.IsInTransition(1));
        // In these checks z is forward and a hanging arm has z = 0. A value above 0.5 means the
        // arm is more than 30 degrees away from hanging, above 0.75 more than about 48.
        s.check();
        EXPECT_EQ(PartPose(farmer, "legL"), PartPose(plain, "legL")) << "postures leave the legs alone";
        EXPECT_EQ(PartPose(farmer, "body"), PartPose(plain, "body"));
    }
}

TEST_F(AnimFixture, RepeatingThePostureTriggerDoesNotRestartIt) {
    tb::Animator& farmer = Spawn("farmer", "farmer");
    farmer.SetTrigger("tuoinuoc");
    Frames(30);
    const float before = farmer.NormalizedTime(1);
    farmer.SetTrigger("tuoinuoc");
    Frames(1);
    EXPECT_EQ(farmer.CurrentState(1), "tuoinuoc");
    // A restart would put the time back to about one step, well below the half second already
    // played.
    EXPECT_GT(farmer.NormalizedTime(1), before);
    EXPECT_FALSE(farmer.IsInTransition(1));
}

TEST_F(AnimFixture, ChangingPostureMidFadeDoesNotJump) {
    tb::Animator& farmer = Spawn("farmer", "farmer");
    farmer.SetTrigger("gieohat");
    // Six steps are 0.1 s of the 0.2 s fade, so the arm is between two poses when the next trigger
    // arrives.
    Frames(6);  // half-way through the fade in
    ASSERT_TRUE(farmer.IsInTransition(1));
    farmer.SetTrigger("thuhoach");
    // Taken before the new trigger is processed, so the first pass of the loop measures the very
    // step in which the fade is interrupted, where a jump would appear.
    glm::vec3 last = Down(farmer, "armR");
    float biggest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const glm::vec3 now = Down(farmer, "armR");
        biggest = std::max(biggest, glm::length(now - last));
        last = now;
    }
    EXPECT_EQ(farmer.CurrentState(1), "thuhoach");
    // The limit is the distance between two unit directions: 0.2 is a turn of roughly 11 degrees
    // in one step.
    EXPECT_LT(biggest, 0.2f) << "the arm moves on from where it was";
}

TEST_F(AnimFixture, SleepSendsZzzOnEntryAndEveryBreath) {
    tb::Animator& farmer = Spawn("farmer", "farmer");
    int zzz = 0;
    std::vector<std::string> all;
    farmer.AddEventListener("zzz", [&](std::string_view) { ++zzz; });
    // The returned id is kept because it is needed to remove this listener later.
    const int everything = farmer.AddEventListener("", [&](std::string_view e) { all.emplace_back(e); });
    Frames(30);
    EXPECT_EQ(zzz, 0);
    farmer.SetBool("sleep", true);
    Frames(1);
    EXPECT_EQ(farmer.CurrentState(), "sleep");
    EXPECT_EQ(zzz, 1) << "on falling asleep";
    // With the entry step this makes 151 steps, just past the 150 of one breath. The next wait
    // ends at step 331, or 5.5 s, after the breath at 5 s and before the one at 7.5 s.
    Frames(int(2.5 * 60));
    EXPECT_EQ(zzz, 2) << "a breath is 2.5 s";
    Frames(int(2.5 * 60) + 30);
    EXPECT_EQ(zzz, 3);
    EXPECT_GT(TurnDegrees(farmer, "head"), 15.0f) << "the head nods";
    EXPECT_THAT(all, ::testing::Each(std::string("zzz")));
    farmer.RemoveEventListener(everything);
    farmer.SetBool("sleep", false);
    // Five seconds would hold two more breaths, so a sleep clip still sending events after waking
    // would raise the count.
    Frames(300);
    EXPECT_EQ(zzz, 3) << "awake: no more";
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(AnimFixture, CustomerGestureIsChosenByRd) {
    const struct {
        float rd;
        std::function<void(tb::Animator&)> check;
    } cases[] = {
        {0.0f,
         [](tb::Animator& a) {
             EXPECT_GT(Down(a, "armR").y, 0.5f) << "waves with the right hand raised";
             EXPECT_LT(TurnDegrees(a, "head"), 5.0f);
         }},
        {0.5f,
         [](tb::Animator& a) {
             EXPECT_GT(TurnDegrees(a, "head"), 30.0f) << "looks around";
             EXPECT_LT(Down(a, "armR").y, -0.9f);
         }},
        {1.0f,
         [](tb::Animator& a) {
             EXPECT_GT(Down(a, "armR").y, 0.5f) << "stretches both arms up";
             EXPECT_GT(Down(a, "armL").y, 0.5f);
         }},
    };
    for (const auto& c : cases) {
        tb::Animator& customer = Spawn("customer_c", "customer");
        // Set before the step that takes the trigger, so the gesture starts with the chosen value.
        customer.SetFloat("rd", c.rd);
        customer.SetTrigger("actionrd");
        Frames(33);  // 0.55 s into the gesture
        ASSERT_EQ(customer.CurrentState(), "actionrd");
        // In the checks a hanging arm has y = -1 and a level one y = 0. Above 0.5 is raised at
        // least 30 degrees over level; below -0.9 is within about 26 degrees of hanging.
        c.check(customer);
        customer.gameObject().SetActive(false);
    }
}

TEST_F(AnimFixture, CustomerWalksMatchTheirTriggers) {
    tb::Animator& customer = Spawn("customer_a", "customer");
    // The order covers changes between different walks as well as from standing, and ends on
    // "move" to show that it can be reached again from "movesad".
    for (const char* trigger : {"move", "idle", "movehappy", "movesad", "move"}) {
        customer.SetTrigger(trigger);
        Frames(30);
        EXPECT_EQ(customer.CurrentState(), trigger);
    }
    customer.SetTrigger("movehappy");
    Frames(30);
    EXPECT_GT(Down(customer, "armL").y, 0.5f) << "a happy customer throws the arms up";
    customer.SetTrigger("movesad");
    Frames(30);
    EXPECT_GT(TurnDegrees(customer, "head"), 20.0f) << "a sad one hangs the head";
    customer.SetTrigger("actionrd");
    Frames(1);
    EXPECT_EQ(customer.CurrentState(), "movesad") << "gestures only while waiting";
}

TEST_F(AnimFixture, QuadrupedsWalkOnDiagonalPairsAndLieDown) {
    for (const char* model : {"cow", "sheep"}) {
        tb::Animator& animal = Spawn(model, "quadruped");
        animal.SetFloat("velocity", 1.2f);
        Frames(40);
        ASSERT_EQ(animal.CurrentState(), "walk") << model;
        // Exact equality holds only if both legs of a diagonal pair get the same rotation at the
        // same moment; the two pairs are then compared as mirror images.
        EXPECT_EQ(PartPose(animal, "legFL"), PartPose(animal, "legBR")) << model;
        EXPECT_EQ(PartPose(animal, "legFR"), PartPose(animal, "legBL")) << model;
        EXPECT_NEAR(Down(animal, "legFL").z, -Down(animal, "legFR").z, 1e-4f) << model;
        // The velocity stays at 1.2, so sleep has to win over walking.
        animal.SetBool("sleep", true);
        Frames(60);
        EXPECT_LT(Move(animal, "body").y, -0.25f) << model << " lies down";
    }
}

TEST_F(AnimFixture, ChestLidSwingsOpenAboutItsHinge) {
    tb::Animator& chest = Spawn("treasure_chest", "chest");
    // Turns the lid's forward axis by its pose. It reads (0, 0, 1) when closed, (0, 0.707, 0.707)
    // at 45 degrees and (0, 1, 0) at 90.
    auto lidFront = [&] { return glm::mat3(PartPose(chest, "lid")) * glm::vec3(0, 0, 1); };
    Frames(2);
    EXPECT_NEAR(lidFront().z, 1.0f, 1e-5f);
    chest.SetBool("open", true);
    Frames(15);  // half of 0.5 s
    EXPECT_NEAR(lidFront().y, std::sqrt(0.5f), 1e-3f);
    // 35 steps are 0.58 s, past the end of the opening, so this also checks that the lid stays
    // open instead of starting over.
    Frames(20);
    EXPECT_NEAR(lidFront().y, 1.0f, 1e-5f) << "open: the lid's front points up";
    chest.SetBool("open", false);
    Frames(31);
    EXPECT_NEAR(lidFront().z, 1.0f, 1e-5f);
}

TEST_F(AnimFixture, MachineBobsWhileProducing) {
    tb::Animator& machine = Spawn("machine_bakery", "machine");
    Frames(5);
    // PartPose also returns identity for a part it cannot find, so this check means something only
    // together with the bob measured below, which needs the part to exist.
    EXPECT_EQ(PartPose(machine, "@root"), glm::mat4(1.0f)) << "idle machines stand still";
    machine.SetTrigger("produce");
    // Both start beyond the expected heights on the wrong side, so the first sample replaces them.
    float low = 1.0f, high = -1.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        low = std::min(low, Move(machine, "@root").y);
        high = std::max(high, Move(machine, "@root").y);
    }
    EXPECT_EQ(machine.CurrentState(), "working");
    EXPECT_GT(high - low, 0.035f);
    EXPECT_GE(low, -1e-4f) << "the bob stays above the ground";
    machine.SetTrigger("idle");
    Frames(30);
    EXPECT_EQ(PartPose(machine, "@root"), glm::mat4(1.0f));
}

TEST_F(AnimFixture, TreeShakesAgainOnEachTriggerThenSways) {
    tb::Animator& tree = Spawn("tree_apple", "tree");
    Frames(10);
    EXPECT_LT(TurnDegrees(tree, "crown"), 2.0f);
    tree.SetTrigger("shake");
    Frames(6);
    EXPECT_EQ(tree.CurrentState(), "shake");
    EXPECT_GT(TurnDegrees(tree, "crown"), 4.0f);
    Frames(12);
    const float part = tree.NormalizedTime();
    // Unlike the farmer's postures, this state can be entered again from itself: the time must
    // drop below the 18 steps already played.
    tree.SetTrigger("shake");
    Frames(1);
    EXPECT_LT(tree.NormalizedTime(), part) << "a new shake starts over";
    Frames(60);
    EXPECT_EQ(tree.CurrentState(), "sway");
}

TEST_F(AnimFixture, ToolFollowsTheFarmersHand) {
    tb::Animator& farmer = Spawn("farmer", "farmer");
    auto& sickle = farmer.gameObject().CreateChild("Sickle");
    sickle.AddComponent<tb::MeshRenderer>("tool_sickle");
    // The offset is a point in the arm's own axes; `grip` is the point of the tool that has to
    // land on it.
    auto& hold = sickle.AddComponent<tb::PartAttachment>("armR", glm::vec3(0.01f, -0.36f, 0.0f));
    hold.grip = {0.0f, 0.13f, 0.0f};
    Frames(1);
    // At rest the grip sits at the hand, 0.36 m below the shoulder.
    const glm::vec3 grip = sickle.transform().TransformPoint(hold.grip);
    // The numbers put the shoulder near x = 0.28 and y = 1.30: adding the offset gives 0.29 and
    // 0.94.
    EXPECT_NEAR(grip.x, 0.29f, 0.02f);
    EXPECT_NEAR(grip.y, 0.94f, 0.02f);
    EXPECT_NEAR(grip.z, 0.0f, 0.02f);

    // Moving and turning the farmer shows that the tool follows in world space. The farmer then
    // stays in place, since velocity here is only an animation parameter, so later movement of the
    // tool comes from the arm.
    farmer.transform().SetPosition({5, 0, 3});
    farmer.transform().SetEulerAngles({0, 90, 0});
    farmer.SetFloat("velocity", 1.0f);
    farmer.SetTrigger("thuhoach");
    std::vector<float> across;
    for (int i = 0; i < 48; ++i) {
        Frames(1);
        // Read after the step, so it is this frame's hand. A tool placed from the previous frame's
        // pose would miss the tight tolerance while the arm swings.
        const glm::mat4 hand = farmer.PartWorldMatrix("armR");
        const glm::vec3 expected(hand * glm::vec4(0.01f, -0.36f, 0.0f, 1.0f));
        EXPECT_NEAR(glm::distance(sickle.transform().TransformPoint(hold.grip), expected), 0.0f, 1e-4f);
        const glm::vec3 handUp = glm::normalize(glm::mat3(hand) * glm::vec3(0, 1, 0));
        EXPECT_NEAR(glm::dot(sickle.transform().up(), handUp), 1.0f, 1e-4f) << "turns with the hand";
        across.push_back(sickle.transform().position().z);  // the farmer's right is world -Z
    }
    const auto [lo, hi] = std::minmax_element(across.begin(), across.end());
    EXPECT_GT(*hi - *lo, 0.3f) << "the sickle sweeps with the swing";
}

TEST_F(AnimFixture, CopiesAnimateThemselves) {
    tb::Animator& original = Spawn("farmer", "farmer");
    auto& tool = original.gameObject().CreateChild("Can");
    tool.AddComponent<tb::PartAttachment>("armR", glm::vec3(0, -0.36f, 0));
    Frames(2);  // the original has found its renderer
    // The copy includes the child tool. Both copied components must work with the copy's own
    // objects, not with those the original had already found.
    tb::GameObject& copy = engine->scenes().Instantiate(original.gameObject());
    copy.transform().SetPosition({10, 0, 0});
    tb::Animator& clone = *copy.GetComponent<tb::Animator>();
    // Only the clone is told to walk, so a parameter or pose shared with the original would turn
    // the original's legs too.
    clone.SetFloat("velocity", 1.0f);
    Frames(20);
    EXPECT_GT(TurnDegrees(clone, "legL"), 5.0f);
    EXPECT_LT(TurnDegrees(original, "legL"), 1e-3f) << "the copy poses its own model";
    EXPECT_NEAR(copy.Find("Can")->transform().position().x, 10.29f, 0.1f)
        << "its tool follows the copy's hand";
    EXPECT_NEAR(tool.transform().position().x, 0.28f, 0.05f);
}

TEST_F(AnimFixture, WithoutASceneViewTheStateMachineStillRuns) {
    // Done before the hen is spawned, so no view ever sizes its part poses and they stay empty.
    view.reset();
    tb::Animator& hen = Spawn("hen", "hen");
    hen.SetFloat("velocity", 1.0f);
    Frames(3);
    EXPECT_EQ(hen.CurrentState(), "walk");
    EXPECT_TRUE(hen.gameObject().GetComponent<tb::MeshRenderer>()->partPose.empty());
    hen.transform().SetPosition({1, 2, 3});
    // Column 3 of the matrix is its position. With no pose for the head, it must be the object's
    // own position, without the head's offset.
    EXPECT_EQ(glm::vec3(hen.PartWorldMatrix("head")[3]), glm::vec3(1, 2, 3)) << "falls back to the object";
}

}  // namespace
