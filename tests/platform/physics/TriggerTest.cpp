// Trigger zones: enter/stay/exit from the overlap diff, the enable switch,
// trigger-against-trigger pairs, static pairs, and exits on removal.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <vector>

namespace tb {
namespace {

constexpr float kStep = PhysicsWorld::kFixedStep;

ColliderDesc Box(glm::vec3 half, std::string tag, std::uint64_t userId, bool trigger) {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.halfExtents = half;
    d.tag = std::move(tag);
    d.userId = userId;
    d.isTrigger = trigger;
    return d;
}

Pose At(float x, float y = 0.0f, float z = 0.0f) { return Pose{glm::vec3(x, y, z), glm::quat(1, 0, 0, 0)}; }

// A static zone of half size 1 at the origin and a kinematic "MainPlayer"
// box that the test slides along x.
struct ZoneFixture : ::testing::Test {
    PhysicsWorld world;
    ColliderId zone = world.AddCollider(Box(glm::vec3(1.0f), "Zone", 100, true), At(0));
    ColliderId player =
        world.AddCollider(Box(glm::vec3(0.25f), "MainPlayer", 200, false), At(-5), ColliderMotion::Kinematic);

    std::vector<TriggerEvent> StepAt(float x) {
        world.SetPose(player, At(x));
        world.Step(kStep);
        return world.Events();
    }
};

TEST_F(ZoneFixture, EnterStayExitWithTagsAndUserIds) {
    EXPECT_TRUE(StepAt(-5.0f).empty());
    EXPECT_TRUE(StepAt(-1.3f).empty()) << "0.05 apart is not an overlap";

    auto events = StepAt(-1.1f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Enter);
    EXPECT_EQ(events[0].trigger, zone);
    EXPECT_EQ(events[0].other, player);
    EXPECT_EQ(events[0].triggerTag, "Zone");
    EXPECT_EQ(events[0].otherTag, "MainPlayer");
    EXPECT_EQ(events[0].triggerUserId, 100u);
    EXPECT_EQ(events[0].otherUserId, 200u);
    EXPECT_FALSE(events[0].otherIsTrigger);
    EXPECT_TRUE(world.AreOverlapping(player, zone));

    // Stay on every step while inside, also without moving.
    for (float x : {-0.5f, 0.0f, 0.0f, 0.9f}) {
        events = StepAt(x);
        ASSERT_EQ(events.size(), 1u) << x;
        EXPECT_EQ(events[0].phase, TriggerPhase::Stay);
    }

    events = StepAt(3.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Exit);
    EXPECT_EQ(events[0].cause, ExitCause::Separated);
    EXPECT_EQ(events[0].otherTag, "MainPlayer");
    EXPECT_FALSE(world.AreOverlapping(player, zone));
    EXPECT_TRUE(StepAt(3.0f).empty());
}

TEST_F(ZoneFixture, DisabledZoneReportsNothingAndReenablingEntersAgain) {
    world.SetEnabled(zone, false);
    for (float x : {-5.0f, -0.5f, 0.0f, 0.5f}) EXPECT_TRUE(StepAt(x).empty()) << x;

    world.SetEnabled(zone, true);
    auto events = StepAt(0.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Enter);

    // Disabling while overlapping ends the pair with its own cause, once.
    world.SetEnabled(zone, false);
    events = StepAt(0.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Exit);
    EXPECT_EQ(events[0].cause, ExitCause::Disabled);
    EXPECT_EQ(events[0].trigger, zone);
    EXPECT_TRUE(StepAt(0.0f).empty());
}

TEST_F(ZoneFixture, DisabledOtherIsNotSeenByTheZone) {
    StepAt(0.0f);
    world.SetEnabled(player, false);
    auto events = StepAt(0.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].cause, ExitCause::Disabled);
    EXPECT_EQ(events[0].other, player);
    EXPECT_TRUE(StepAt(0.2f).empty());
    world.SetEnabled(player, true);
    events = StepAt(0.2f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Enter);
}

TEST_F(ZoneFixture, RemovingEitherSideDuringOverlapGivesOneExitWithCopiedFields) {
    StepAt(0.0f);
    // Removal from inside event handling, as a component destroying itself would.
    for (const TriggerEvent& e : std::vector<TriggerEvent>(world.Events())) {
        if (e.otherTag == "MainPlayer") {
            EXPECT_TRUE(world.Remove(e.other));
        }
    }
    EXPECT_FALSE(world.Contains(player));
    EXPECT_FALSE(world.Remove(player));
    world.Step(kStep);
    ASSERT_EQ(world.Events().size(), 1u);
    const TriggerEvent exit = world.Events()[0];
    EXPECT_EQ(exit.phase, TriggerPhase::Exit);
    EXPECT_EQ(exit.cause, ExitCause::Removed);
    EXPECT_EQ(exit.otherUserId, 200u);
    EXPECT_EQ(exit.otherTag, "MainPlayer");
    world.Step(kStep);
    EXPECT_TRUE(world.Events().empty());

    // And the zone itself going away while something is inside.
    ColliderId again =
        world.AddCollider(Box(glm::vec3(0.25f), "MainPlayer", 201, false), At(0), ColliderMotion::Kinematic);
    world.Step(kStep);
    ASSERT_EQ(world.Events().size(), 1u);
    world.Remove(zone);
    world.Step(kStep);
    ASSERT_EQ(world.Events().size(), 1u);
    EXPECT_EQ(world.Events()[0].cause, ExitCause::Removed);
    EXPECT_EQ(world.Events()[0].triggerUserId, 100u);
    EXPECT_EQ(world.Events()[0].other, again);
    world.Step(kStep);
    EXPECT_TRUE(world.Events().empty());
}

// The avatar's action collider is itself a trigger and must touch crop tiles
// that are triggers: one event per pair, lower id as `trigger`.
TEST(TriggerPairs, TwoTriggersGiveOneEventPerPair) {
    PhysicsWorld world;
    ColliderId tileA = world.AddCollider(Box(glm::vec3(0.5f), "Tile", 1, true), At(0));
    ColliderId tileB = world.AddCollider(Box(glm::vec3(0.5f), "Tile", 2, true), At(1.2f));
    ColliderId action =
        world.AddCollider(Box(glm::vec3(0.3f), "MainPlayer", 3, true), At(0.6f), ColliderMotion::Kinematic);
    world.Step(kStep);
    const auto& events = world.Events();
    ASSERT_EQ(events.size(), 2u) << "the two static tiles do not pair with each other";
    EXPECT_EQ(events[0].trigger, tileA);
    EXPECT_EQ(events[0].other, action);
    EXPECT_EQ(events[1].trigger, tileB);
    EXPECT_EQ(events[1].other, action);
    for (const auto& e : events) {
        EXPECT_EQ(e.phase, TriggerPhase::Enter);
        EXPECT_TRUE(e.otherIsTrigger);
        EXPECT_EQ(e.otherTag, "MainPlayer");
    }
}

// Which motions pair up: two static colliders never do.
TEST(TriggerPairs, StaticPairsAreSilentOthersReport) {
    struct Case {
        ColliderMotion zone;
        ColliderMotion other;
        bool otherTrigger;
        bool reported;
    };
    const Case cases[] = {
        {ColliderMotion::Static, ColliderMotion::Static, false, false},
        {ColliderMotion::Static, ColliderMotion::Static, true, false},
        {ColliderMotion::Static, ColliderMotion::Kinematic, false, true},
        {ColliderMotion::Kinematic, ColliderMotion::Static, false, true},
        {ColliderMotion::Kinematic, ColliderMotion::Kinematic, true, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        world.AddCollider(Box(glm::vec3(1.0f), "Zone", 1, true), At(0), c.zone);
        world.AddCollider(Box(glm::vec3(0.5f), "Other", 2, c.otherTrigger), At(0.5f), c.other);
        world.Step(kStep);
        EXPECT_EQ(world.Events().size(), c.reported ? 1u : 0u)
            << int(c.zone) << " " << int(c.other) << " " << c.otherTrigger;
    }
}

// Exits are listed before enters, so walking from one zone into the next
// leaves the first before entering the second.
TEST(TriggerPairs, ExitsComeBeforeEntersInOneStep) {
    PhysicsWorld world;
    ColliderId first = world.AddCollider(Box(glm::vec3(0.5f), "A", 1, true), At(0));
    ColliderId second = world.AddCollider(Box(glm::vec3(0.5f), "B", 2, true), At(1.5f));
    ColliderId walker =
        world.AddCollider(Box(glm::vec3(0.2f), "MainPlayer", 3, false), At(0), ColliderMotion::Kinematic);
    world.Step(kStep);
    world.SetPose(walker, At(1.5f));
    world.Step(kStep);
    const auto& events = world.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, TriggerPhase::Exit);
    EXPECT_EQ(events[0].trigger, first);
    EXPECT_EQ(events[1].phase, TriggerPhase::Enter);
    EXPECT_EQ(events[1].trigger, second);
}

// The narrow phase decides, not bounding boxes: a sphere whose box overlaps
// the zone's corner but whose surface does not is outside.
TEST(TriggerPairs, SphereNearCornerIsOutsideUntilItTouches) {
    PhysicsWorld world;
    world.AddCollider(Box(glm::vec3(1.0f), "Zone", 1, true), At(0));
    ColliderDesc ball;
    ball.shape = ColliderShape::Sphere;
    ball.radius = 0.5f;
    ball.tag = "Ball";
    ColliderId id = world.AddCollider(ball, At(1.4f, 1.4f), ColliderMotion::Kinematic);
    world.Step(kStep);
    EXPECT_TRUE(world.Events().empty());
    world.SetPose(id, At(1.2f, 1.2f));
    world.Step(kStep);
    ASSERT_EQ(world.Events().size(), 1u);
    EXPECT_EQ(world.Events()[0].phase, TriggerPhase::Enter);
}

TEST(TriggerPairs, ColliderOffsetIsAppliedInTheOwnersFrame) {
    PhysicsWorld world;
    world.AddCollider(Box(glm::vec3(0.5f), "Zone", 1, true), At(0, 0, 3));
    ColliderDesc d = Box(glm::vec3(0.2f), "MainPlayer", 2, false);
    d.offset = glm::vec3(0, 0, 3);  // three units ahead of its owner
    ColliderId id = world.AddCollider(d, At(0), ColliderMotion::Kinematic);
    world.Step(kStep);
    ASSERT_EQ(world.Events().size(), 1u);
    // Turned half round, "ahead" points the other way: out of the zone.
    world.SetPose(id, Pose{glm::vec3(0), glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0))});
    world.Step(kStep);
    ASSERT_EQ(world.Events().size(), 1u);
    EXPECT_EQ(world.Events()[0].phase, TriggerPhase::Exit);
    EXPECT_NEAR(world.GetPose(id).position.z, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace tb
