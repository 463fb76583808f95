// Rigid bodies (falling and resting, velocity), ray casts, and the promise
// that worlds share nothing and replay identically.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <vector>

namespace tb {
namespace {

// Builds small physics worlds in code, advances them by hand at the fixed step and checks the
// result against simple arithmetic. Each test creates its own worlds, and the helpers add a ground
// or a fruit and return the id through which the test then drives or queries it. Falling, pushing
// and sleeping show only after a number of steps, while ray casts answer at once from the current
// colliders. The step is 0.02 s, so 50 calls to Step make one second.
constexpr float kStep = PhysicsWorld::kFixedStep;

// Half height 0.5 centred at y = -0.5 puts the top face at y = 0, so heights in the tests read
// directly as distance above the ground.
ColliderId AddGround(PhysicsWorld& world) {
    ColliderDesc g;
    g.halfExtents = glm::vec3(20.0f, 0.5f, 20.0f);
    g.tag = "Ground";
    g.userId = 1;
    return world.AddCollider(g, Pose{glm::vec3(0, -0.5f, 0), {}});
}

// The given point is the sphere's centre, so a fruit lying on the ground is expected at y = 0.2,
// its radius.
ColliderId AddFruit(PhysicsWorld& world, glm::vec3 at) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.radius = 0.2f;
    d.tag = "Fruit";
    d.userId = 2;
    RigidBodyDesc body;
    body.mass = 0.3f;
    return world.AddRigidBody(d, body, Pose{at, {}});
}

TEST(RigidBody, FruitFallsLandsAndComesToRest) {
    PhysicsWorld world;
    AddGround(world);
    ColliderId fruit = AddFruit(world, glm::vec3(1, 4, 0));
    for (int i = 0; i < 10; ++i) {
        world.Step(kStep);
        // The tree's extra pull, as a game component would add it each frame.
        glm::vec3 v = world.LinearVelocity(fruit);
        // Each pass adds 50 * 0.02 = 1 unit/s, ten passes 10 units/s. The check for more than 10
        // downward therefore needs world gravity to keep acting on top of the velocity set here.
        v.y -= 50.0f * kStep;
        world.SetLinearVelocity(fruit, v);
    }
    EXPECT_LT(world.LinearVelocity(fruit).y, -10.0f);
    EXPECT_LT(world.GetPose(fruit).position.y, 3.5f);
    for (int i = 0; i < 250; ++i) world.Step(kStep);
    const glm::vec3 p = world.GetPose(fruit).position;
    EXPECT_NEAR(p.y, 0.2f, 0.03f) << "resting on the ground, not through it";
    EXPECT_LT(glm::length(world.LinearVelocity(fruit)), 0.05f);
    EXPECT_NEAR(p.x, 1.0f, 0.5f);
    for (int i = 0; i < 200; ++i) world.Step(kStep);
    EXPECT_TRUE(world.IsSleeping(fruit));
}

TEST(RigidBody, VelocityAndImpulseAndRemovalOfWhatItRestsOn) {
    PhysicsWorld world;
    ColliderId ground = AddGround(world);
    ColliderId fruit = AddFruit(world, glm::vec3(0, 0.2f, 0));
    for (int i = 0; i < 300; ++i) world.Step(kStep);
    ASSERT_TRUE(world.IsSleeping(fruit));

    // Setting a velocity has to wake the sleeping body, or the next step would leave it lying. One
    // step at 5 units/s lifts it by about 0.1, from 0.2 to roughly 0.3, above the 0.25 checked.
    world.SetLinearVelocity(fruit, glm::vec3(0, 5, 0));
    EXPECT_FALSE(world.IsSleeping(fruit));
    world.Step(kStep);
    EXPECT_GT(world.GetPose(fruit).position.y, 0.25f);
    for (int i = 0; i < 300; ++i) world.Step(kStep);
    EXPECT_NEAR(world.GetPose(fruit).position.y, 0.2f, 0.03f);

    // A sleeping body wakes when the ground under it goes away.
    for (int i = 0; i < 300; ++i) world.Step(kStep);
    world.SetEnabled(ground, false);
    for (int i = 0; i < 25; ++i) world.Step(kStep);
    EXPECT_LT(world.GetPose(fruit).position.y, -0.5f);

    const float vy = world.LinearVelocity(fruit).y;
    world.ApplyImpulse(fruit, glm::vec3(0, 0.3f, 0));  // mass 0.3: +1 unit/s
    EXPECT_NEAR(world.LinearVelocity(fruit).y, vy + 1.0f, 1e-4f);
}

TEST(RigidBody, KinematicBoxPushesABody) {
    PhysicsWorld world;
    AddGround(world);
    ColliderId fruit = AddFruit(world, glm::vec3(1.0f, 0.2f, 0));
    ColliderDesc pusher;
    pusher.halfExtents = glm::vec3(0.3f);
    ColliderId box = world.AddCollider(pusher, Pose{glm::vec3(0, 0.3f, 0), {}}, ColliderMotion::Kinematic);
    for (int i = 0; i < 100; ++i) {
        // The box advances 0.03 per step and ends at x = 2.97 with its front face at 3.27. A fruit
        // pushed ahead of it ends beyond 2.8, while one the box passed through would stay near x =
        // 1.
        world.SetPose(box, Pose{glm::vec3(0.03f * float(i), 0.3f, 0), {}});
        world.Step(kStep);
    }
    EXPECT_GT(world.GetPose(fruit).position.x, 2.8f);
}

TEST(Raycast, NearestHitRespectsTriggersAndEnableSwitch) {
    PhysicsWorld world;
    ColliderId ground = AddGround(world);
    ColliderDesc zone;
    zone.isTrigger = true;
    zone.halfExtents = glm::vec3(1.0f);
    zone.userId = 9;
    ColliderId trigger = world.AddCollider(zone, Pose{glm::vec3(0, 2, 0), {}});

    RaycastHit hit;
    // The direction has length 2, yet the distance is in world units: from y = 10 down to the
    // zone's top at 2 + 1 = 3 is 7.
    ASSERT_TRUE(world.Raycast(glm::vec3(0, 10, 0), glm::vec3(0, -2, 0), 50.0f, hit));
    EXPECT_EQ(hit.collider, trigger);
    EXPECT_EQ(hit.userId, 9u);
    EXPECT_TRUE(hit.isTrigger);
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);

    ASSERT_TRUE(world.Raycast(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 50.0f, hit, false));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);

    const auto all = world.RaycastAll(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 50.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, trigger);
    EXPECT_EQ(all[1].collider, ground);

    EXPECT_FALSE(world.Raycast(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 5.0f, hit, false)) << "out of reach";
    world.SetEnabled(ground, false);
    EXPECT_FALSE(world.Raycast(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 50.0f, hit, false));
    EXPECT_FALSE(world.Raycast(glm::vec3(0, 10, 0), glm::vec3(0), 50.0f, hit)) << "no direction";
}

TEST(Raycast, SeesAColliderWhereSetPoseMovedItBeforeAnyStep) {
    PhysicsWorld world;
    ColliderDesc d;
    d.halfExtents = glm::vec3(0.5f);
    ColliderId box = world.AddCollider(d, Pose{glm::vec3(0, 0, 0), {}});
    world.SetPose(box, Pose{glm::vec3(10, 0, 0), {}});
    RaycastHit hit;
    // No Step has run since SetPose, so the first ray must find the box at its new place and the
    // second must find nothing left at the old one.
    EXPECT_TRUE(world.Raycast(glm::vec3(10, 5, 0), glm::vec3(0, -1, 0), 10.0f, hit));
    EXPECT_FALSE(world.Raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10.0f, hit));
}

// A little farm scene: falling fruit, a walking character, a zone. Returns
// everything observable so two runs can be compared exactly.
struct Trace {
    // Each step appends four values for each of the five fruits, then three for the character: 23
    // per step, 3450 after 150 steps.
    std::vector<float> numbers;
    std::vector<int> events;
};

Trace RunScene() {
    PhysicsWorld world;
    AddGround(world);
    ColliderDesc zone;
    zone.isTrigger = true;
    zone.halfExtents = glm::vec3(1.0f, 1.0f, 1.0f);
    ColliderId z = world.AddCollider(zone, Pose{glm::vec3(2, 1, 0), {}});
    CharacterDesc c;
    c.offset = glm::vec3(0, 0.9f, 0);
    c.gravity = 20.0f;
    ColliderId ch = world.AddCharacter(c, glm::vec3(0, 0.1f, 0));
    std::vector<ColliderId> fruits;
    for (int i = 0; i < 5; ++i) fruits.push_back(AddFruit(world, glm::vec3(0.1f * float(i), 2.0f + 0.5f * float(i), 1)));
    Trace trace;
    for (int i = 0; i < 150; ++i) {
        // The walk covers 0.05 * 150 = 7.5 units along x, through the zone spanning x = 1 to 3,
        // which gives the trace its trigger events.
        world.MoveCharacter(ch, glm::vec3(0.05f, 0, 0.01f * glm::sin(float(i))), PhysicsWorld::kFixedStep);
        world.Step(kStep);
        for (const auto& e : world.Events()) trace.events.push_back(int(e.phase) * 1000 + int(e.other - z));
        for (ColliderId f : fruits) {
            const Pose p = world.GetPose(f);
            trace.numbers.insert(trace.numbers.end(), {p.position.x, p.position.y, p.position.z, p.rotation.w});
        }
        const glm::vec3 cp = world.GetPose(ch).position;
        trace.numbers.insert(trace.numbers.end(), {cp.x, cp.y, cp.z});
    }
    return trace;
}

TEST(PhysicsWorldLifetime, SameInputsReplayExactlyInFreshWorlds) {
    const Trace first = RunScene();
    const Trace second = RunScene();
    // Two empty lists would compare equal, so the scene must be shown to have produced events at
    // all.
    EXPECT_FALSE(first.events.empty());
    EXPECT_EQ(first.events, second.events);
    EXPECT_EQ(first.numbers, second.numbers);
}

TEST(PhysicsWorldLifetime, TwoWorldsSideBySideDoNotSeeEachOther) {
    PhysicsWorld a;
    PhysicsWorld b(glm::vec3(0, -1.0f, 0));
    // The fruit is the first collider added in both worlds, which the id comparison relies on;
    // that is why the ground follows it.
    ColliderId fa = AddFruit(a, glm::vec3(0, 3, 0));
    AddGround(a);
    ColliderId fb = AddFruit(b, glm::vec3(0, 3, 0));
    EXPECT_EQ(fa, fb) << "ids are per world";
    for (int i = 0; i < 150; ++i) {
        a.Step(kStep);
        b.Step(kStep);
    }
    EXPECT_NEAR(a.GetPose(fa).position.y, 0.2f, 0.03f);
    EXPECT_NEAR(b.GetPose(fb).position.y, 3.0f - 0.5f * 3.0f * 3.0f, 0.1f) << "free fall under its own gravity";
    EXPECT_EQ(a.Count(), 2u);
    EXPECT_EQ(b.Count(), 1u);
    EXPECT_EQ(b.Kind(fb), ColliderKind::Dynamic);
    EXPECT_EQ(b.Kind(999), ColliderKind::None);
}

}  // namespace
}  // namespace tb
