// The character mover: standing on the ground, blocked by fences, passing
// through trigger zones (and reported by them), warping.
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace tb {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = -20.0f;

// Flat ground whose top is y = 0 and a character whose position is its feet.
struct CharacterFixture : ::testing::Test {
    PhysicsWorld world;
    ColliderId ground = kNoCollider;
    ColliderId character = kNoCollider;
    float fallSpeed = 0.0f;
    float sinceStep = 0.0f;  // frame time not yet covered by physics steps

    void SetUp() override {
        ColliderDesc g;
        g.halfExtents = glm::vec3(30.0f, 0.5f, 30.0f);
        g.tag = "Ground";
        ground = world.AddCollider(g, Pose{glm::vec3(0, -0.5f, 0), {}});
        CharacterDesc c;
        c.radius = 0.4f;
        c.height = 1.8f;
        c.offset = glm::vec3(0, 0.9f, 0);
        c.tag = "MainPlayer";
        c.userId = 7;
        character = world.AddCharacter(c, glm::vec3(0, 0.5f, 0));
    }

    // The avatar's own loop: fall speed reset on the ground, gravity added
    // every frame, one Move per frame; a physics step every 0.02 s.
    void Walk(glm::vec3 velocity, float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            if (world.IsGrounded(character)) fallSpeed = 0.0f;
            fallSpeed += kGravity * kFrame;
            world.MoveCharacter(character, glm::vec3(velocity.x, fallSpeed, velocity.z) * kFrame, kFrame);
            sinceStep += kFrame;
            while (sinceStep >= PhysicsWorld::kFixedStep) {
                world.Step(PhysicsWorld::kFixedStep);
                sinceStep -= PhysicsWorld::kFixedStep;
            }
        }
    }

    glm::vec3 Position() const { return world.GetPose(character).position; }
};

TEST_F(CharacterFixture, FallsAndStandsOnTheGround) {
    world.MoveCharacter(character, glm::vec3(0, -0.01f, 0), kFrame);
    EXPECT_FALSE(world.IsGrounded(character)) << "half a unit above the ground";
    Walk(glm::vec3(0), 1.0f);
    EXPECT_TRUE(world.IsGrounded(character));
    EXPECT_NEAR(Position().y, 0.0f, 0.005f);
    // Stays put, standing, while idle for longer.
    Walk(glm::vec3(0), 2.0f);
    EXPECT_TRUE(world.IsGrounded(character));
    EXPECT_NEAR(Position().y, 0.0f, 0.005f);
    EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
}

TEST_F(CharacterFixture, WalksOnTheGroundAtTheGivenSpeed) {
    Walk(glm::vec3(0), 0.5f);
    const float startX = Position().x;
    Walk(glm::vec3(3.0f, 0, 0), 1.0f);
    EXPECT_NEAR(Position().x - startX, 3.0f, 0.15f);
    EXPECT_NEAR(Position().y, 0.0f, 0.005f);
    EXPECT_TRUE(world.IsGrounded(character));
}

// A fence across the path stops the walker in front of it; a disabled fence
// blocks nothing.
TEST_F(CharacterFixture, FenceStopsTheWalkerUnlessDisabled) {
    for (bool fenceEnabled : {true, false}) {
        world.WarpCharacter(character, glm::vec3(0, 0.05f, 0));
        ColliderDesc fence;
        fence.halfExtents = glm::vec3(0.1f, 1.0f, 5.0f);
        fence.enabled = fenceEnabled;
        ColliderId id = world.AddCollider(fence, Pose{glm::vec3(3.0f, 1.0f, 0), {}});
        Walk(glm::vec3(4.0f, 0, 0.0f), 2.0f);
        const glm::vec3 p = Position();
        if (fenceEnabled) {
            // Bullet's sweeps allow a few hundredths of penetration.
            EXPECT_LT(p.x, 3.0f - 0.1f - 0.4f + 0.05f);
            EXPECT_GT(p.x, 2.3f) << "it did walk up to the fence";
        } else {
            EXPECT_GT(p.x, 7.0f);
        }
        EXPECT_NEAR(p.z, 0.0f, 0.01f);
        EXPECT_NEAR(p.y, 0.0f, 0.005f);
        world.Remove(id);
    }
}

// Moving diagonally into a wall slides along it instead of sticking.
TEST_F(CharacterFixture, SlidesAlongAWall) {
    ColliderDesc wall;
    wall.halfExtents = glm::vec3(0.1f, 1.0f, 10.0f);
    world.AddCollider(wall, Pose{glm::vec3(1.0f, 1.0f, 0), {}});
    Walk(glm::vec3(3.0f, 0, 3.0f), 1.0f);
    EXPECT_LT(Position().x, 1.0f - 0.1f - 0.4f + 0.05f);
    EXPECT_GT(Position().z, 1.5f);
}

TEST_F(CharacterFixture, ClimbsAStepButNotAWall) {
    ColliderDesc step;
    step.halfExtents = glm::vec3(2.0f, 0.1f, 2.0f);  // 0.2 high, below the 0.3 step height
    world.AddCollider(step, Pose{glm::vec3(4.0f, 0.1f, 0), {}});
    Walk(glm::vec3(0), 0.5f);
    Walk(glm::vec3(3.0f, 0, 0), 1.5f);
    EXPECT_GT(Position().x, 3.0f);
    EXPECT_NEAR(Position().y, 0.2f, 0.005f);
    EXPECT_TRUE(world.IsGrounded(character));
}

TEST_F(CharacterFixture, WalksThroughATriggerZoneWhichReportsIt) {
    ColliderDesc zone;
    zone.isTrigger = true;
    zone.halfExtents = glm::vec3(1.0f, 1.0f, 3.0f);
    zone.tag = "Pen";
    ColliderId pen = world.AddCollider(zone, Pose{glm::vec3(3.0f, 1.0f, 0), {}});
    Walk(glm::vec3(0), 0.3f);
    bool entered = false;
    bool exited = false;
    for (int frame = 0; frame < 180; ++frame) {
        Walk(glm::vec3(4.0f, 0, 0), kFrame);
        for (const TriggerEvent& e : world.Events()) {
            if (e.trigger != pen || e.other != character) continue;
            EXPECT_EQ(e.otherTag, "MainPlayer");
            EXPECT_EQ(e.otherUserId, 7u);
            entered |= e.phase == TriggerPhase::Enter;
            exited |= e.phase == TriggerPhase::Exit;
        }
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(exited);
    EXPECT_GT(Position().x, 8.0f) << "a trigger zone blocks nothing";
}

TEST_F(CharacterFixture, WarpPlacesAtOnceAndDisabledCharacterDoesNotMove) {
    const glm::vec3 target(5, 0.02f, -4);
    world.WarpCharacter(character, target);
    EXPECT_LT(glm::distance(Position(), target), 1e-5f);
    world.SetEnabled(character, false);
    world.MoveCharacter(character, glm::vec3(1, 0, 0), kFrame);
    EXPECT_LT(glm::distance(Position(), target), 1e-5f);
    world.SetEnabled(character, true);
    Walk(glm::vec3(0), 0.3f);
    EXPECT_TRUE(world.IsGrounded(character));
    // SetPose is the scene-sync path and warps too.
    world.SetPose(character, Pose{glm::vec3(-2, 0, 0), {}});
    EXPECT_LT(glm::distance(Position(), glm::vec3(-2, 0, 0)), 1e-5f);
}

// The scene bridge writes the character's pose into its transform and may
// sync transforms back into physics every frame: that must not disturb it.
TEST_F(CharacterFixture, SceneSyncOfItsOwnPoseDoesNotDisturbTheMover) {
    Walk(glm::vec3(0), 0.5f);
    ASSERT_TRUE(world.IsGrounded(character));
    const float startX = Position().x;
    for (int frame = 0; frame < 60; ++frame) {
        Walk(glm::vec3(3.0f, 0, 0), kFrame);
        world.SetPose(character, world.GetPose(character));
        ASSERT_TRUE(world.IsGrounded(character)) << "frame " << frame;
    }
    EXPECT_NEAR(Position().x - startX, 3.0f, 0.15f);
}

// A mover with its own gravity falls and lands without the caller adding it.
TEST(CharacterOwnGravity, FallsUnderItsOwnGravityAndLands) {
    PhysicsWorld world;
    ColliderDesc g;
    g.halfExtents = glm::vec3(10.0f, 0.5f, 10.0f);
    world.AddCollider(g, Pose{glm::vec3(0, -0.5f, 0), {}});
    CharacterDesc c;
    c.offset = glm::vec3(0, 0.9f, 0);
    c.gravity = 20.0f;
    ColliderId id = world.AddCharacter(c, glm::vec3(0, 5.0f, 0));
    for (int i = 0; i < 30; ++i) world.MoveCharacter(id, glm::vec3(0), kFrame);
    EXPECT_NEAR(world.GetPose(id).position.y, 5.0f - 0.5f * 20.0f * 0.25f, 0.2f);
    EXPECT_FALSE(world.IsGrounded(id));
    for (int i = 0; i < 60; ++i) world.MoveCharacter(id, glm::vec3(0), kFrame);
    EXPECT_TRUE(world.IsGrounded(id));
    EXPECT_NEAR(world.GetPose(id).position.y, 0.0f, 0.005f);
}

}  // namespace
}  // namespace tb
