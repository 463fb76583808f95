// Walking agents: reaching a target around an obstacle, path state and
// remaining distance over time, warping, stopping, facing, determinism.
#include "platform/nav/NavCrowd.h"

#include "NavTestScene.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <vector>

namespace tb {
namespace {

using navtest::InsideWall;

// One simulated frame of 1/60 s. Loop counts below read as time: 60 updates are one second, 60 *
// 20 are twenty.
constexpr float kFrame = 1.0f / 60.0f;

// Agents stand on the mesh surface, a voxel or so above the ground: compare
// on the ground plane.
float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Each test gets a fresh mesh and crowd. The crowd is built on the mesh, so mesh is declared
// first: members are destroyed in reverse order, and the crowd goes before the mesh it was given.
struct CrowdFixture : ::testing::Test {
    NavMesh mesh;
    std::unique_ptr<NavCrowd> crowd;
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test dereferences a null
        // crowd.
        ASSERT_TRUE(mesh.Build(navtest::WalledGround()));
        crowd = std::make_unique<NavCrowd>(mesh);
    }
};

// Follows one walk through its stages: pending with an estimate, path found by the first update,
// walking, arrived. The target lies straight behind the wall, so the direct line of 10 units is
// blocked.
TEST_F(CrowdFixture, AgentWalksAroundTheWallToItsTarget) {
    const NavAgentId id = crowd->AddAgent({-5, 0, 0});
    ASSERT_NE(id, kNoNavAgent);
    // The target is given 0.3 above the ground so that the next check can tell a snapped
    // destination from one stored as passed.
    ASSERT_TRUE(crowd->SetDestination(id, {5, 0.3f, 0}));
    EXPECT_NEAR(crowd->Destination(id).y, 0.0f, 0.1f) << "snapped onto the mesh";
    EXPECT_TRUE(crowd->PathPending(id));
    EXPECT_FALSE(crowd->HasPath(id));
    EXPECT_NEAR(crowd->RemainingDistance(id), 10.0f, 0.1f) << "straight-line estimate while pending";

    crowd->Update(kFrame);
    EXPECT_FALSE(crowd->PathPending(id));
    ASSERT_TRUE(crowd->HasPath(id));
    const float initial = crowd->RemainingDistance(id);
    // Going round a wall end at |z| = 5.4, wall plus clearance, takes at least 2 * sqrt(5^2 +
    // 5.4^2), about 14.7 units.
    EXPECT_GT(initial, 14.5f) << "the path is longer than the straight line";
    const glm::vec3 steer = crowd->SteeringTarget(id);
    EXPECT_GT(std::abs(steer.z), navtest::kWallHalfZ) << "first heads for an end of the wall";

    float last = initial;
    float travelled = 0.0f;
    glm::vec3 previous = crowd->Position(id);
    int frames = 0;
    for (; frames < 60 * 20 && crowd->HasPath(id); ++frames) {
        crowd->Update(kFrame);
        const glm::vec3 p = crowd->Position(id);
        // The margin widens the wall to |x| < 0.7 and |z| < 5.2, so the agent's centre has to keep
        // some clearance and not just stay out of the bare box.
        ASSERT_FALSE(InsideWall(p, 0.2f)) << "frame " << frames;
        EXPECT_LE(glm::length(crowd->Velocity(id)), crowd->Speed(id) + 1e-3f);
        travelled += glm::distance(previous, p);
        previous = p;
        // Progress is compared every half second, not every frame. The path is checked again
        // because the update above may have ended it, and the remaining distance is then 0.
        if (frames % 30 == 29 && crowd->HasPath(id)) {
            EXPECT_LT(crowd->RemainingDistance(id), last) << "frame " << frames;
            last = crowd->RemainingDistance(id);
        }
    }
    EXPECT_FALSE(crowd->HasPath(id)) << "arrived within 20 s";
    EXPECT_LT(Flat(crowd->Position(id), glm::vec3(5, 0, 0)), 0.15f);
    EXPECT_EQ(crowd->RemainingDistance(id), 0.0f);
    EXPECT_EQ(crowd->Velocity(id), glm::vec3(0.0f)) << "stops dead on arrival";
    EXPECT_GT(travelled, 14.0f);
    // 14 units at 3.5 units a second take 4 s, about 240 frames; arriving sooner would mean the
    // agent outran its speed.
    EXPECT_GT(frames, int(14.0f / 3.5f / kFrame)) << "no faster than its speed allows";

    // Stays put afterwards.
    for (int i = 0; i < 60; ++i) crowd->Update(kFrame);
    EXPECT_LT(Flat(crowd->Position(id), glm::vec3(5, 0, 0)), 0.15f);
}

// The ground ends at 10, so x = 50 is out of reach of the mesh. A refused destination has to leave
// the agent idle: no path, nothing pending, distance 0. An unknown id is answered with false as
// well.
TEST_F(CrowdFixture, AgentsOffTheMeshOrTargetsOffTheMeshAreRefused) {
    EXPECT_EQ(crowd->AddAgent({50, 0, 0}), kNoNavAgent);
    const NavAgentId id = crowd->AddAgent({-5, 0.5f, 0});
    ASSERT_NE(id, kNoNavAgent);
    EXPECT_NEAR(crowd->Position(id).y, 0.0f, 0.1f);
    EXPECT_FALSE(crowd->SetDestination(id, {50, 0, 0}));
    EXPECT_FALSE(crowd->HasPath(id));
    EXPECT_FALSE(crowd->PathPending(id));
    EXPECT_EQ(crowd->RemainingDistance(id), 0.0f);
    EXPECT_FALSE(crowd->SetDestination(999, {0, 0, 0}));
}

TEST_F(CrowdFixture, WarpPlacesAtOnceAndDropsThePath) {
    const NavAgentId id = crowd->AddAgent({-5, 0, 0});
    crowd->SetDestination(id, {5, 0, 0});
    // Half a second of walking gives the agent a path and some velocity, so the checks after the
    // warp have something to see dropped.
    for (int i = 0; i < 30; ++i) crowd->Update(kFrame);
    ASSERT_TRUE(crowd->HasPath(id));

    ASSERT_TRUE(crowd->Warp(id, {6, 0, -7}));
    EXPECT_LT(Flat(crowd->Position(id), glm::vec3(6, 0, -7)), 0.01f);
    EXPECT_FALSE(crowd->HasPath(id));
    EXPECT_EQ(crowd->Velocity(id), glm::vec3(0.0f));
    // Further updates show that the old destination is forgotten: an agent still holding it would
    // walk away from here.
    for (int i = 0; i < 30; ++i) crowd->Update(kFrame);
    EXPECT_LT(Flat(crowd->Position(id), glm::vec3(6, 0, -7)), 0.01f);

    EXPECT_FALSE(crowd->Warp(id, {60, 0, 0}));
    EXPECT_LT(Flat(crowd->Position(id), glm::vec3(6, 0, -7)), 0.01f) << "a failed warp moves nothing";

    // Walks from the new place.
    ASSERT_TRUE(crowd->SetDestination(id, {6, 0, -3}));
    for (int i = 0; i < 120; ++i) crowd->Update(kFrame);
    EXPECT_LT(Flat(crowd->Position(id), glm::vec3(6, 0, -3)), 0.15f);
}

TEST_F(CrowdFixture, StoppedAgentHoldsItsPathAndResumes) {
    // The row z = -8 passes clear of the wall, which ends at z = -5, so the walk runs straight
    // along +x and progress can be read from x alone.
    const NavAgentId id = crowd->AddAgent({-5, 0, -8});
    crowd->SetDestination(id, {5, 0, -8});
    for (int i = 0; i < 30; ++i) crowd->Update(kFrame);
    crowd->SetStopped(id, true);
    // Read right after the stop with no update between, so the 1e-3 tolerance below also rules out
    // coasting to a halt.
    const glm::vec3 held = crowd->Position(id);
    for (int i = 0; i < 60; ++i) crowd->Update(kFrame);
    EXPECT_TRUE(crowd->IsStopped(id));
    EXPECT_TRUE(crowd->HasPath(id));
    EXPECT_LT(Flat(crowd->Position(id), held), 1e-3f);
    crowd->SetStopped(id, false);
    for (int i = 0; i < 60; ++i) crowd->Update(kFrame);
    EXPECT_GT(crowd->Position(id).x, held.x + 1.0f);
}

TEST_F(CrowdFixture, SpeedAccelerationStoppingDistanceAndFacing) {
    NavAgentParams params;
    params.speed = 2.0f;
    // At 100 units per second squared each frame can add about 1.67 to the speed, so two frames
    // are enough to reach 2.
    params.acceleration = 100.0f;
    params.angularSpeed = 90.0f;
    const NavAgentId id = crowd->AddAgent({-5, 0, -8}, params);
    EXPECT_EQ(crowd->Speed(id), 2.0f);
    // Facing +z while the path leads along +x gives a known 90 degree turn to measure.
    crowd->SetForward(id, {0, 0, 1});
    crowd->SetStoppingDistance(id, 2.0f);
    crowd->SetDestination(id, {5, 0, -8});
    crowd->Update(kFrame);
    crowd->Update(kFrame);
    EXPECT_NEAR(glm::length(crowd->Velocity(id)), 2.0f, 0.2f) << "high acceleration: full speed at once";
    // Facing turns from +z towards +x at 90 degrees a second: half way after 0.5 s.
    for (int i = 0; i < 28; ++i) crowd->Update(kFrame);
    // 2 + 28 updates make 0.5 s, or 45 degrees at this turn rate, where x and z are both
    // sqrt(0.5), about 0.707.
    const glm::vec3 f = crowd->Forward(id);
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 0.05f);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 0.05f);
    for (int i = 0; i < 60 * 8 && crowd->HasPath(id); ++i) crowd->Update(kFrame);
    EXPECT_FALSE(crowd->HasPath(id));
    // The target is at x = 5 and the stopping distance is 2, hence 3.
    EXPECT_NEAR(crowd->Position(id).x, 3.0f, 0.1f) << "stops at the stopping distance";

    crowd->SetSpeed(id, 6.0f);
    crowd->SetAcceleration(id, 3.0f);
    EXPECT_EQ(crowd->Acceleration(id), 3.0f);
    crowd->SetDestination(id, {-5, 0, -8});
    crowd->Update(kFrame);
    crowd->Update(kFrame);
    // Two frames at 3 units per second squared give at most 3 * 2 / 60 = 0.1, far below the new
    // speed of 6.
    EXPECT_LT(glm::length(crowd->Velocity(id)), 3.0f * 2 * kFrame + 1e-3f) << "low acceleration: slow start";
}

// Several agents with crossing targets; the same run twice, in fresh crowds
// on fresh meshes, gives the same positions to the bit.
std::vector<glm::vec3> RunCrowd() {
    // The function returns a value, so it uses EXPECT: gtest's ASSERT macros only work in
    // functions returning void.
    NavMesh mesh;
    EXPECT_TRUE(mesh.Build(navtest::WalledGround()));
    NavCrowd crowd(mesh);
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(crowd.AddAgent({-6.0f + 0.5f * float(i), 0, -8.0f + float(i)}));
    // The rows are reversed between start and target: agent 0 goes from z = -8 to -5 and agent 3
    // from -5 to -8, so their ways cross.
    for (int i = 0; i < 4; ++i) crowd.SetDestination(ids[i], {6.0f - 0.5f * float(i), 0, -5.0f - float(i)});
    std::vector<glm::vec3> trace;
    // Five seconds with four agents give 1200 positions, recorded frame by frame, so a difference
    // along the way counts as much as one at the end.
    for (int f = 0; f < 300; ++f) {
        crowd.Update(kFrame);
        for (NavAgentId id : ids) trace.push_back(crowd.Position(id));
    }
    return trace;
}

TEST(NavCrowdLifetime, SameInputsReplayExactly) {
    const auto first = RunCrowd();
    const auto second = RunCrowd();
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back());
}

// Building and updating a crowd on an empty mesh must work; only adding an agent is refused, and
// it leaves the count at 0.
TEST(NavCrowdLifetime, CrowdOnAnUnbuiltMeshRefusesAgents) {
    NavMesh mesh;
    NavCrowd crowd(mesh);
    EXPECT_EQ(crowd.AddAgent({0, 0, 0}), kNoNavAgent);
    crowd.Update(kFrame);
    EXPECT_EQ(crowd.Count(), 0u);
}

TEST_F(CrowdFixture, RemovedAgentIsGoneAndOthersKeepTheirIds) {
    const NavAgentId a = crowd->AddAgent({-5, 0, -8});
    const NavAgentId b = crowd->AddAgent({-5, 0, 8});
    EXPECT_TRUE(crowd->RemoveAgent(a));
    EXPECT_FALSE(crowd->RemoveAgent(a));
    EXPECT_FALSE(crowd->Contains(a));
    // Added after the removal, when a freed place could be taken again; the new agent must still
    // get an id different from the removed one.
    const NavAgentId c = crowd->AddAgent({5, 0, 8});
    EXPECT_NE(c, a) << "ids are not reused";
    EXPECT_LT(Flat(crowd->Position(b), glm::vec3(-5, 0, 8)), 0.01f);
    EXPECT_EQ(crowd->Count(), 2u);
}

}  // namespace
}  // namespace tb
