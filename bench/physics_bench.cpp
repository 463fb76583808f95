// Costs of the physics and navigation services at farm scale: one fixed
// step with many trigger zones, a character move, a navmesh build, and a
// crowd update.
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace tb;

// Ground, `fields` 3x3 crop-tile zones, a fence ring, falling fruit and the
// avatar with its action collider.
struct Farm {
    PhysicsWorld world;
    ColliderId avatar = kNoCollider;
    ColliderId action = kNoCollider;

    explicit Farm(int fields) {
        ColliderDesc ground;
        ground.halfExtents = glm::vec3(60, 0.5f, 60);
        // Centred half a unit down with a half height of 0.5, so the walkable top lies at y = 0.
        world.AddCollider(ground, Pose{glm::vec3(0, -0.5f, 0), {}});
        for (int f = 0; f < fields; ++f) {
            // Ten fields to a row, 8 units apart both ways: field 13 has column 3 and row 1,
            // giving x = -16 and z = -32.
            const glm::vec3 base(float(f % 10) * 8.0f - 40.0f, 0.5f, float(f / 10) * 8.0f - 40.0f);
            ColliderDesc zone;
            zone.isTrigger = true;
            zone.halfExtents = glm::vec3(2.5f, 1.0f, 2.5f);
            zone.tag = "Field";
            world.AddCollider(zone, Pose{base, {}});
            for (int t = 0; t < 9; ++t) {
                ColliderDesc tile;
                tile.isTrigger = true;
                tile.halfExtents = glm::vec3(0.7f, 0.5f, 0.7f);
                tile.tag = "Tile";
                // Tile 5 has column 2 and row 1, so its offset is (1.5, 0, 0). Tiles are 1.4 wide
                // at a 1.5 pitch, which leaves 0.1 between neighbours and keeps the outer edge at
                // 2.2, inside the zone's 2.5.
                world.AddCollider(tile, Pose{base + glm::vec3(float(t % 3) - 1.0f, 0, float(t / 3) - 1.0f) * 1.5f, {}});
            }
        }
        for (int i = 0; i < 40; ++i) {
            ColliderDesc fence;
            fence.halfExtents = glm::vec3(1.5f, 0.6f, 0.1f);
            world.AddCollider(fence, Pose{glm::vec3(float(i) * 3.0f - 60.0f, 0.6f, 50.0f), {}});
        }
        for (int i = 0; i < 10; ++i) {
            ColliderDesc fruit;
            fruit.shape = ColliderShape::Sphere;
            fruit.radius = 0.2f;
            // Start heights run from 3 to 12, so the fruit reach the ground at different times
            // instead of all in one step.
            world.AddRigidBody(fruit, RigidBodyDesc{}, Pose{glm::vec3(float(i), 3.0f + float(i), 5.0f), {}});
        }
        CharacterDesc c;
        c.offset = glm::vec3(0, 0.9f, 0);
        c.tag = "MainPlayer";
        avatar = world.AddCharacter(c, glm::vec3(-40, 0.05f, -40));
        ColliderDesc act;
        act.isTrigger = true;
        act.shape = ColliderShape::Sphere;
        act.radius = 0.6f;
        act.tag = "MainPlayer";
        // Kinematic because BM_PhysicsStep places this collider itself through SetPose before each
        // step.
        action = world.AddCollider(act, Pose{glm::vec3(-40, 0.3f, -40), {}}, ColliderMotion::Kinematic);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Farm farm(int(state.range(0)));
    float t = 0.0f;
    for (auto _ : state) {
        t += PhysicsWorld::kFixedStep;
        // A circle of radius 2 around the centre of field 0, one radian per simulated second. It
        // passes over the outer tiles, so the set of overlapped triggers keeps changing and the
        // step has enter and exit work to do.
        const glm::vec3 p(-40.0f + 2.0f * std::sin(t), 0.3f, -40.0f + 2.0f * std::cos(t));
        farm.world.SetPose(farm.action, Pose{p, {}});
        farm.world.Step(PhysicsWorld::kFixedStep);
        benchmark::DoNotOptimize(farm.world.Events().size());
    }
    // Each field adds one zone and nine tiles, so 30 fields make 300 triggers; the action collider
    // is not counted.
    state.SetLabel(std::to_string(state.range(0) * 10) + " trigger zones");
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(30);

void BM_CharacterMove(benchmark::State& state) {
    Farm farm(10);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        // The horizontal part has length 1 before scaling, so the avatar walks at 5 units per
        // second in a circle. The downward part, 0.025 per move, presses it towards the ground.
        farm.world.MoveCharacter(farm.avatar, glm::vec3(std::sin(t), -0.3f, std::cos(t)) * (5.0f / 60.0f), 1.0f / 60.0f);
        benchmark::DoNotOptimize(farm.world.IsGrounded(farm.avatar));
    }
}
BENCHMARK(BM_CharacterMove);

NavGeometry FarmGround() {
    NavGeometry g;
    g.AddGroundQuad({-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60});
    for (int i = 0; i < 30; ++i) {
        // Six boxes to a row: box 8 has column 2 and row 1, so x = -9 and z = -20. Rows end at z =
        // -40 and 40, leaving the bands at z = -55 and 55 clear for BM_CrowdUpdate.
        g.AddObstacleBox({float(i % 6) * 18.0f - 45.0f, 1.0f, float(i / 6) * 20.0f - 40.0f}, {3.0f, 1.0f, 2.0f});
    }
    return g;
}

void BM_NavMeshBuild(benchmark::State& state) {
    const NavGeometry g = FarmGround();
    for (auto _ : state) {
        NavMesh mesh;
        benchmark::DoNotOptimize(mesh.Build(g));
    }
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate(benchmark::State& state) {
    NavMesh mesh;
    mesh.Build(FarmGround());
    NavCrowd crowd(mesh);
    std::vector<NavAgentId> ids;
    for (int i = 0; i < state.range(0); ++i) {
        ids.push_back(crowd.AddAgent({float(i % 10) * 4.0f - 20.0f, 0, -55.0f + float(i / 10) * 2.0f}));
    }
    int frame = 0;
    for (auto _ : state) {
        // The increment happens before the body reads frame. The first pass sees 1 and sends the
        // agents to z = 55, opposite their start; the pass at 240 sees 241 and sends them back.
        // Replanning therefore falls inside the timed loop once every 240 updates, or 4 simulated
        // seconds.
        if (frame++ % 240 == 0) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const float side = (frame / 240) % 2 == 0 ? 55.0f : -55.0f;
                // The target depends only on i % 10, so agents 3, 13 and 23 head for the same
                // point and have to compete for it.
                crowd.SetDestination(ids[i], {float(i % 10) * 4.0f - 20.0f, 0, side});
            }
        }
        crowd.Update(1.0f / 60.0f);
        for (NavAgentId id : ids) benchmark::DoNotOptimize(crowd.RemainingDistance(id));
    }
    state.SetLabel(std::to_string(state.range(0)) + " agents");
}
BENCHMARK(BM_CrowdUpdate)->Arg(10)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
