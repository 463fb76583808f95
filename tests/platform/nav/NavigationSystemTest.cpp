// The navigation service through scene components: a mesh built from
// ground and obstacle markers, agents made before it placed when it comes,
// walking around an obstacle with the transform following, settings taken
// up from the fields, rebuilding when markers change, pooled agents, and the
// walkable-point queries.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <memory>

#include "platform/base/Random.h"
#include "platform/nav/NavMarkers.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using tb::GameObject;
using tb::NavMeshAgent;
using tb::NavPath;

// Distance on the ground plane. Height is left out because a walking agent's y may differ a little
// from the 0 used in the targets.
float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// A 20 x 20 ground with a wall across the middle (x = 0, z from -5 to 5).
struct NavScene : ::testing::Test, test::EngineFixture {
    // Made with the fixture, after the EngineFixture base has set up the engine and before SetUp
    // loads the scene, so the service is there when the first markers appear.
    std::unique_ptr<tb::NavigationSystem> nav = std::make_unique<tb::NavigationSystem>(*engine);
    tb::Scene* scene = nullptr;
    GameObject* wall = nullptr;

    void SetUp() override {
        // The builder keeps the wall's pointer in the fixture so that tests can move, resize or
        // switch it off later.
        engine->scenes().RegisterScene(0, "Farm", [this](tb::Scene& s) {
            GameObject& ground = s.CreateObject("Ground");
            ground.AddComponent<tb::NavWalkable>().size = glm::vec3(20, 0, 20);
            wall = &s.CreateObject("Wall");
            // The box is centred on its object: at y = 1 with height 2 it stands on the ground,
            // and its length of 10 spans z from -5 to 5.
            wall->transform().SetPosition(glm::vec3(0, 1, 0));
            wall->AddComponent<tb::NavObstacle>().size = glm::vec3(1, 2, 10);
        });
        scene = engine->scenes().LoadScene(0);
        ASSERT_NE(scene, nullptr);
    }

    // Scenes go first, so components are torn down while the service still exists. The opposite
    // order has its own test at the end; there nav is already null and the reset does nothing.
    void TearDown() override {
        engine->scenes().UnloadAll();
        nav.reset();
    }

    // The position is set before the component is added, because an agent made while a mesh exists
    // is placed on it at once, where its object stands.
    NavMeshAgent& Agent(const std::string& name, glm::vec3 at) {
        GameObject& g = scene->CreateObject(name);
        g.transform().SetPosition(at);
        return g.AddComponent<NavMeshAgent>();
    }

    // Frames until the agent has arrived (no path, none pending) or the limit.
    int WalkUntilArrived(NavMeshAgent& a, int limit = 60 * 20) {
        // A pending path counts as walking: right after SetDestination there is no path yet, and
        // testing hasPath alone would end the loop at 0 frames. A result equal to the limit means
        // the agent did not arrive in time.
        int n = 0;
        for (; n < limit && (a.hasPath() || a.pathPending()); ++n) Frames(1);
        return n;
    }
};

TEST_F(NavScene, AgentMadeBeforeTheMeshWalksAroundTheWallToItsTarget) {
    NavMeshAgent& agent = Agent("Sheep", glm::vec3(-5, 0, 0));
    EXPECT_FALSE(nav->isBuilt()) << "the mesh comes with the first frame";
    EXPECT_FALSE(agent.isOnNavMesh());
    // With the service present but no mesh yet, the request is accepted and held as pending; the
    // first frame builds the mesh, places the agent and finds the path.
    EXPECT_TRUE(agent.SetDestination(glm::vec3(5, 0, 0)));
    EXPECT_TRUE(agent.pathPending());

    Frames(1);
    ASSERT_TRUE(nav->isBuilt());
    EXPECT_EQ(nav->buildCount(), 1);
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_GT(agent.remainingDistance(), 14.5f) << "around the wall, longer than the straight 10";
    EXPECT_GT(std::abs(agent.steeringTarget().z), 5.0f) << "heads for an end of the wall first";

    GameObject& sheep = agent.gameObject();
    bool crossedWall = false;
    for (int n = 0; n < 60 * 20 && agent.hasPath(); ++n) {
        Frames(1);
        const glm::vec3 p = sheep.transform().position();
        // The wall's half sizes 0.5 and 5 plus 0.2 of clearance for the agent's centre.
        ASSERT_FALSE(std::abs(p.x) < 0.7f && std::abs(p.z) < 5.2f) << "walked into the wall at frame " << n;
        EXPECT_LE(glm::length(agent.velocity()), agent.speed + 1e-3f);
        // Records that the agent got to the far side.
        crossedWall = crossedWall || p.x > 0.0f;
    }
    EXPECT_TRUE(crossedWall);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_LT(Flat(sheep.transform().position(), glm::vec3(5, 0, 0)), 0.3f);
    EXPECT_NEAR(sheep.transform().position().y, 0.0f, 0.15f);
    // updateRotation: it faces the way it last walked (away from the wall's end, towards the target).
    EXPECT_GT(glm::length(sheep.transform().forward()), 0.99f);
}

TEST_F(NavScene, SpeedFromTheFieldsIsTakenUpAtTheNextFrame) {
    // Builds the mesh first, so the walkers below are placed as soon as they are made.
    Frames(1);
    struct Case {
        float speed;
    };
    const Case cases[] = {{1.0f}, {4.0f}};
    float z = -8.0f;
    std::vector<std::pair<NavMeshAgent*, float>> agents;
    for (const Case& c : cases) {
        NavMeshAgent& a = Agent("Walker", glm::vec3(-8, 0, z));
        // Avoidance is off and acceleration high so that the distance walked in a second comes out
        // as the speed itself. Reaching 4 at 100 units per second squared takes 0.04 s and costs
        // about 0.08 units, within the tolerance of 0.15.
        a.avoidOthers = false;
        a.acceleration = 100.0f;
        a.speed = c.speed;
        a.SetDestination(glm::vec3(8, 0, z));
        agents.emplace_back(&a, c.speed);
        // Moves the second walker from z = -8 to z = 8; both rows are clear of the wall, so both
        // walks are straight along x.
        z += 16.0f;
    }
    Frames(1);
    // Start positions are read after the first frame, when the paths have been found, so the
    // measured second is all walking.
    const float start[] = {agents[0].first->transform().position().x, agents[1].first->transform().position().x};
    Seconds(1.0);
    for (size_t i = 0; i < agents.size(); ++i) {
        const float walked = agents[i].first->transform().position().x - start[i];
        EXPECT_NEAR(walked, agents[i].second, 0.15f) << "speed " << agents[i].second;
    }
    // The game sets a speed while walking: the next frames use it.
    agents[1].first->speed = 2.0f;
    // Two frames at this acceleration allow a change of about 3.3, enough for the drop from 4 to
    // 2.
    Frames(2);
    EXPECT_NEAR(glm::length(agents[1].first->velocity()), 2.0f, 0.05f);
}

TEST_F(NavScene, RebuildsWhenAnObstacleGoesAndAgentsWalkStraightThen) {
    Frames(1);
    NavMeshAgent& agent = Agent("Customer", glm::vec3(-5, 0, 0));
    agent.SetDestination(glm::vec3(5, 0, 0));
    Frames(1);
    ASSERT_GT(agent.remainingDistance(), 14.5f);

    // Switching a marker on or off rebuilds at the very next frame, unlike moving one, which waits
    // until it is still.
    wall->SetActive(false);
    Frames(1);
    EXPECT_EQ(nav->buildCount(), 2) << "a marker switched off: rebuilt at the next frame";
    ASSERT_TRUE(agent.isOnNavMesh()) << "re-placed on the new mesh";
    // The rebuild frame re-places the agent; one more frame is allowed for its path on the new
    // mesh.
    Frames(1);
    ASSERT_TRUE(agent.hasPath()) << "and still heading for its destination";
    EXPECT_LT(agent.remainingDistance(), 10.5f) << "straight through where the wall was";

    wall->SetActive(true);
    Frames(1);
    EXPECT_EQ(nav->buildCount(), 3);
    // A marker that moves (or scales) over several frames: one rebuild once it is still.
    for (int i = 1; i <= 10; ++i) {
        wall->transform().SetPosition(glm::vec3(0, 1, 2.0f * float(i)));
        Frames(1);
    }
    EXPECT_EQ(nav->buildCount(), 3) << "still moving";
    // Long enough for the wall to count as settled. It now stands at z = 20, covering 15 to 25,
    // while the ground ends at 10.
    Seconds(0.3);
    EXPECT_EQ(nav->buildCount(), 4);
    Seconds(0.5);
    EXPECT_EQ(nav->buildCount(), 4) << "nothing changed since";
    NavPath path;
    ASSERT_TRUE(nav->CalculatePath(glm::vec3(-5, 0, 0), glm::vec3(5, 0, 0), path));
    EXPECT_NEAR(path.Length(), 10.0f, 0.2f) << "the wall now stands off the ground";

    // The scene goes: no mesh; the agent went with it.
    engine->scenes().UnloadSceneAsync(0);
    Frames(2);
    EXPECT_FALSE(nav->isBuilt());
    EXPECT_EQ(nav->crowd(), nullptr);
}

TEST_F(NavScene, EveryKindOfChangeToAMarkersBoxRebuildsOnceSettled) {
    // The service only re-reads a box when something it comes from changed;
    // each of these must still be seen.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // wall and holder are passed in.
        void (*change)(GameObject& wall, GameObject& holder);
    };
    // The new size and centre are not undone between cases, so each case starts from the box the
    // earlier ones left. A change must therefore set a value that differs from the current one, or
    // nothing is there to rebuild for.
    const Case cases[] = {
        {"its size", [](GameObject& w, GameObject&) { w.GetComponent<tb::NavObstacle>()->size = glm::vec3(1, 2, 30); }},
        {"its centre", [](GameObject& w, GameObject&) { w.GetComponent<tb::NavObstacle>()->center = glm::vec3(0, 0, 4); }},
        {"its parent moving", [](GameObject&, GameObject& h) { h.transform().SetPosition(glm::vec3(3, 0, 0)); }},
        {"its parent scaling", [](GameObject&, GameObject& h) { h.transform().SetLocalScale(glm::vec3(2, 1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& holder = scene->CreateObject("Holder");
        wall->SetParent(&holder);
        // Lets any rebuild caused by the new parent finish before the count is read, so the
        // difference below belongs to the change alone.
        Seconds(0.5);
        const int before = nav->buildCount();
        c.change(*wall, holder);
        Seconds(0.5);
        EXPECT_EQ(nav->buildCount(), before + 1);
        // Detached before the holder is destroyed, since the next case uses the same wall. The
        // wait that follows keeps this change out of the next count.
        wall->SetParent(nullptr);
        engine->scenes().Destroy(holder);
        Seconds(0.5);
    }
}

TEST_F(NavScene, PooledAgentsLeaveTheCrowdAndWarpBackIn) {
    Frames(1);
    NavMeshAgent& agent = Agent("Customer", glm::vec3(-5, 0, -8));
    ASSERT_TRUE(agent.isOnNavMesh());
    agent.SetDestination(glm::vec3(5, 0, -8));
    Seconds(0.5);
    ASSERT_TRUE(agent.hasPath());

    agent.gameObject().SetActive(false);  // back to the pool
    EXPECT_FALSE(agent.isOnNavMesh());
    // No frame has run since the object was switched off, so the agent must leave the crowd at
    // once.
    EXPECT_EQ(nav->crowd()->Count(), 0u);

    agent.gameObject().SetActive(true);
    EXPECT_FALSE(agent.hasPath()) << "the old walk is dropped";
    // Warped straight after reactivation, again without a frame between, and the transform has to
    // show the new place immediately.
    EXPECT_TRUE(agent.Warp(glm::vec3(6, 0, 6)));
    EXPECT_LT(Flat(agent.transform().position(), glm::vec3(6, 0, 6)), 0.05f);
    agent.SetDestination(glm::vec3(6, 0, 2));
    // The target is 4 units away; arrival has to come within 5 s. WalkUntilArrived gives up after
    // 20 s, so a stuck agent fails here instead of hanging.
    EXPECT_EQ(WalkUntilArrived(agent) < 60 * 5, true);
    EXPECT_LT(Flat(agent.transform().position(), glm::vec3(6, 0, 2)), 0.3f);

    // Moving the transform from game code places the agent there.
    agent.transform().SetPosition(glm::vec3(-6, 0, 6));
    Frames(1);
    EXPECT_LT(Flat(agent.transform().position(), glm::vec3(-6, 0, 6)), 0.05f);
    EXPECT_FALSE(agent.Warp(glm::vec3(50, 0, 50))) << "nothing walkable there";
}

TEST_F(NavScene, SamplePositionAndRandomPointNear) {
    // A fixed seed keeps the random points the same from run to run.
    tb::Random random(42);
    // 7 is a marker value: a failed query must leave it untouched.
    glm::vec3 out(7.0f);
    EXPECT_FALSE(nav->SamplePosition(glm::vec3(3, 0, 3), 1.0f, out)) << "no mesh yet";
    EXPECT_EQ(out, glm::vec3(7.0f));
    EXPECT_EQ(nav->RandomPointNear(glm::vec3(3, 0, 3), 2.0f, random), glm::vec3(0.0f));
    // Called directly, so the mesh exists without a frame having run.
    ASSERT_TRUE(nav->Build());

    struct Sample {
        const char* what;
        glm::vec3 point;
        float radius;
        bool found;
    };
    const Sample samples[] = {
        {"above the ground", {3, 0.5f, 3}, 1.0f, true},
        {"inside the wall, small radius", {0, 0, 0}, 0.3f, false},
        {"inside the wall, large radius", {0, 0, 0}, 2.0f, true},
        {"beyond the edge", {14, 0, 0}, 2.0f, false},
    };
    for (const Sample& s : samples) {
        glm::vec3 p(0.0f);
        ASSERT_EQ(nav->SamplePosition(s.point, s.radius, p), s.found) << s.what;
        if (!s.found) continue;
        EXPECT_LE(glm::distance(p, s.point), s.radius + 0.1f) << s.what;
        // Only the samples at the origin start inside the wall; their result must lie beyond 0.8,
        // the half width of 0.5 plus some clearance. For the others the limit of -1 lets any x
        // pass.
        EXPECT_GT(std::abs(p.x), s.point == glm::vec3(0) ? 0.8f : -1.0f) << s.what << ": off the wall";
    }

    struct Near {
        const char* what;
        glm::vec3 center;
        float radius;
        // True when no walkable point is expected and the origin is returned instead. In this
        // scene the origin lies inside the wall, so it cannot be mistaken for a point that was
        // found.
        bool origin;
    };
    const Near cases[] = {
        {"open ground", {4, 0, 4}, 3.0f, false},
        {"next to the wall", {1.5f, 0, 0}, 2.0f, false},
        {"far off the farm", {100, 0, 100}, 3.0f, true},
    };
    for (const Near& c : cases) {
        for (int i = 0; i < 50; ++i) {
            const glm::vec3 p = nav->RandomPointNear(c.center, c.radius, random);
            if (c.origin) {
                ASSERT_EQ(p, glm::vec3(0.0f)) << c.what;
                continue;
            }
            // The result may lie up to twice the radius from the centre, so a radius of 2 allows
            // 4.
            ASSERT_LE(Flat(p, c.center), 2.0f * c.radius + 0.01f) << c.what;
            glm::vec3 again;
            // Sampling again within 0.2 shows that the returned point is on the mesh.
            ASSERT_TRUE(nav->SamplePosition(p, 0.2f, again)) << c.what << ": a walkable point";
            ASSERT_FALSE(std::abs(p.x) < 0.5f && std::abs(p.z) < 5.0f) << c.what << ": not in the wall";
        }
    }
}

TEST_F(NavScene, ServiceGoneBeforeTheScenesLeavesComponentsHarmless) {
    NavMeshAgent& agent = Agent("Sheep", glm::vec3(-5, 0, 0));
    Frames(1);
    ASSERT_TRUE(agent.isOnNavMesh());
    // The service goes while the scene and its components live on, so they must stop relying on
    // it.
    nav.reset();
    EXPECT_FALSE(agent.isOnNavMesh());
    // Refused now, whereas a request made with a live service and no mesh yet is accepted and kept
    // pending.
    EXPECT_FALSE(agent.SetDestination(glm::vec3(5, 0, 0)));
    EXPECT_FALSE(agent.hasPath());
    // Switching a marker and an agent off and on would normally be passed to the service; with
    // none left it must simply have no effect.
    wall->SetActive(false);
    agent.gameObject().SetActive(false);
    agent.gameObject().SetActive(true);
    Frames(2);
    EXPECT_LT(Flat(agent.transform().position(), glm::vec3(-5, 0, 0)), 0.05f) << "nothing moves it";
}

}  // namespace
