// Navmesh building and queries: obstacles cut out (tops included), nearest
// walkable point within a radius, paths around obstacles, debug export.
#include "platform/nav/NavMesh.h"

#include "NavTestScene.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <glm/geometric.hpp>

namespace tb {
namespace {

using navtest::InsideWall;
using navtest::WalledGround;

struct NavMeshFixture : ::testing::Test {
    NavMesh mesh;
    void SetUp() override { ASSERT_TRUE(mesh.Build(WalledGround())); }
};

TEST_F(NavMeshFixture, PathGoesAroundTheWallAndNeverThroughIt) {
    NavPath path;
    ASSERT_TRUE(mesh.FindPath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_TRUE(path.complete);
    ASSERT_GE(path.corners.size(), 3u) << "at least one turn around the wall";
    EXPECT_NEAR(path.corners.front().x, -5.0f, 0.05f);
    EXPECT_NEAR(path.corners.back().x, 5.0f, 0.05f);
    // Around the end of the wall (|z| >= 5 + radius): about 2 * sqrt(5^2 + 5.4^2).
    EXPECT_GT(path.Length(), 14.5f);
    EXPECT_LT(path.Length(), 17.0f);
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
            const glm::vec3 p = glm::mix(path.corners[i - 1], path.corners[i], t);
            ASSERT_FALSE(InsideWall(p)) << "segment " << i << " at t " << t;
        }
    }
}

TEST_F(NavMeshFixture, StraightPathWhenNothingIsInTheWay) {
    NavPath path;
    ASSERT_TRUE(mesh.FindPath({-5, 0, -8}, {5, 0, -8}, path));
    EXPECT_TRUE(path.complete);
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.Length(), 10.0f, 0.05f);
}

TEST_F(NavMeshFixture, NoPathFromOrToAPointFarOffTheMesh) {
    NavPath path;
    EXPECT_FALSE(mesh.FindPath({-5, 0, 0}, {40, 0, 0}, path));
    EXPECT_FALSE(mesh.FindPath({-5, 30, 0}, {5, 0, 0}, path));
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavMeshFixture, NearestWalkablePointWithinARadius) {
    struct Case {
        glm::vec3 point;
        float radius;
        bool found;
        glm::vec3 expected;  // when found
    };
    const Case cases[] = {
        {{3, 0.5f, 3}, 1.0f, true, {3, 0, 3}},      // just above the ground
        {{3, 5.0f, 3}, 1.0f, false, {}},            // too high
        {{15, 0, 0}, 2.0f, false, {}},              // beyond the edge
        {{15, 0, 0}, 6.0f, true, {9.4f, 0, 0}},     // edge, eroded by the agent radius and a voxel
        {{0, 0, 0}, 0.5f, false, {}},               // under the wall
        {{0, 2.05f, 0}, 0.5f, false, {}},           // on top of the wall: no island there
        {{0, 0, 0}, 1.5f, true, {-0.9f, 0, 0}},     // beside the wall, either side
        {{12, 0, 12}, 3.0f, false, {}},             // corner: in the search box but not the sphere
    };
    for (const Case& c : cases) {
        glm::vec3 out(-99.0f);
        EXPECT_EQ(mesh.FindNearestWalkable(c.point, c.radius, out), c.found)
            << c.point.x << "," << c.point.y << "," << c.point.z << " r " << c.radius;
        if (c.found) {
            EXPECT_NEAR(std::abs(out.x), std::abs(c.expected.x), 0.2f);
            EXPECT_NEAR(out.y, c.expected.y, 0.15f);
            EXPECT_NEAR(out.z, c.expected.z, 0.15f);
            EXPECT_LE(glm::distance(out, c.point), c.radius);
        } else {
            EXPECT_EQ(out, glm::vec3(-99.0f)) << "left unchanged";
        }
    }
}

TEST_F(NavMeshFixture, DebugMeshCoversTheGroundButNotTheWall) {
    const NavDebugMesh debug = mesh.DebugMesh();
    ASSERT_FALSE(debug.indices.empty());
    ASSERT_EQ(debug.indices.size() % 3, 0u);
    EXPECT_GT(mesh.PolygonCount(), 1);
    float area = 0.0f;
    for (std::size_t i = 0; i < debug.indices.size(); i += 3) {
        const glm::vec3 a = debug.vertices[debug.indices[i]];
        const glm::vec3 b = debug.vertices[debug.indices[i + 1]];
        const glm::vec3 c = debug.vertices[debug.indices[i + 2]];
        EXPECT_NEAR(a.y, 0.0f, 0.2f);
        EXPECT_FALSE(InsideWall((a + b + c) / 3.0f));
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    // Less than the ground minus the bare wall (edges and wall are eroded by
    // the agent radius), and most of it.
    EXPECT_LT(area, 20.0f * 20.0f - 1.0f * 10.0f - 20.0f);
    EXPECT_GT(area, 18.5f * 18.5f - 2.5f * 11.5f);
}

// Low obstacles (below the climb height) are solid too, and a raised ground
// slab within climb height is walkable on top.
TEST(NavMeshBuild, LowObstacleTopIsNotWalkableButRaisedGroundIs) {
    NavGeometry g;
    g.AddGroundQuad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});  // other winding
    g.AddObstacleBox({-4, 0.15f, 0}, {1.5f, 0.15f, 1.5f});                   // 0.3 high flower bed
    g.AddGroundBox({4, 0.1f, 0}, {1.5f, 0.1f, 1.5f});                         // 0.2 high platform
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(g));
    glm::vec3 out;
    EXPECT_FALSE(mesh.FindNearestWalkable({-4, 0.3f, 0}, 0.5f, out));
    ASSERT_TRUE(mesh.FindNearestWalkable({4, 0.3f, 0}, 0.5f, out));
    EXPECT_NEAR(out.y, 0.2f, 0.15f);
    NavPath path;
    ASSERT_TRUE(mesh.FindPath({-8, 0, 0}, {0, 0, 0}, path));
    for (const glm::vec3& p : path.corners) EXPECT_FALSE(std::abs(p.x + 4) < 1.5f && std::abs(p.z) < 1.5f);
    EXPECT_GT(path.Length(), 8.0f);
}

// A building taller than the agent: the floor inside it is no pocket of
// walkable ground (unreachable, yet a nearest-point query could land there),
// whether the building stands square or turned.
TEST(NavMeshBuild, TheFloorInsideATallObstacleIsNotWalkable) {
    struct Case {
        const char* name;
        float yawDegrees;
    };
    for (const Case c : {Case{"square", 0.0f}, Case{"turned", 30.0f}}) {
        NavGeometry g;
        g.AddGroundQuad({-10, 0, 10}, {10, 0, 10}, {10, 0, -10}, {-10, 0, -10});
        const glm::quat turn = glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0));
        g.AddObstacleBox({0, 2.0f, 0}, {3.0f, 2.0f, 3.0f}, turn);  // 6 x 4 x 6 house
        NavMesh mesh;
        ASSERT_TRUE(mesh.Build(g)) << c.name;
        glm::vec3 out;
        EXPECT_FALSE(mesh.FindNearestWalkable({0, 0, 0}, 1.0f, out)) << c.name << ": " << out.x << ", " << out.z;
        ASSERT_TRUE(mesh.FindNearestWalkable({0, 0, 0}, 5.0f, out)) << c.name;
        EXPECT_GT(std::max(std::abs(out.x), std::abs(out.z)), 2.5f) << c.name << ": found inside the house";
        EXPECT_TRUE(mesh.FindNearestWalkable({6, 0, 6}, 0.5f, out)) << c.name << ": the yard stays walkable";
    }
}

TEST(NavMeshBuild, BadInputFailsCleanlyAndQueriesAnswerNo) {
    NavMesh mesh;
    EXPECT_FALSE(mesh.Build(NavGeometry{}));
    EXPECT_FALSE(mesh.IsBuilt());

    NavGeometry tiny;  // smaller than the agent: everything erodes away
    tiny.AddGroundQuad({0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0.3f}, {0, 0, 0.3f});
    EXPECT_FALSE(mesh.Build(tiny));

    NavBuildSettings bad;
    bad.cellSize = 0.0f;
    EXPECT_FALSE(mesh.Build(WalledGround(), bad));

    glm::vec3 out;
    NavPath path;
    EXPECT_FALSE(mesh.FindNearestWalkable({0, 0, 0}, 100.0f, out));
    EXPECT_FALSE(mesh.FindPath({0, 0, 0}, {1, 0, 0}, path));
    EXPECT_TRUE(mesh.DebugMesh().vertices.empty());
    EXPECT_EQ(mesh.PolygonCount(), 0);

    // A failed build does not spoil the next one.
    EXPECT_TRUE(mesh.Build(WalledGround()));
    EXPECT_TRUE(mesh.FindNearestWalkable({3, 0, 3}, 1.0f, out));
}

TEST(NavMeshBuild, SameInputGivesTheSameMesh) {
    NavMesh a;
    NavMesh b;
    ASSERT_TRUE(a.Build(WalledGround()));
    ASSERT_TRUE(b.Build(WalledGround()));
    EXPECT_EQ(a.DebugMesh().vertices, b.DebugMesh().vertices);
    NavPath pa, pb;
    ASSERT_TRUE(a.FindPath({-5, 0, 1}, {5, 0, -2}, pa));
    ASSERT_TRUE(b.FindPath({-5, 0, 1}, {5, 0, -2}, pb));
    EXPECT_EQ(pa.corners, pb.corners);
}

}  // namespace
}  // namespace tb
