// Moving things through scene components: the character controller against
// fences and ground with the transform following, rigid bodies falling to
// rest (with game code adding to the velocity, and reused from a pool), and
// ray casts for pointer picking.
#include "PhysicsScene.h"

#include <glm/geometric.hpp>

namespace physicstest {
namespace {

using tb::GameObject;

// Drives a character controller, rigid bodies and ray casts through scene objects and checks that
// transforms and physics stay in agreement in both directions. Fixtures build on PhysicsScene,
// place objects by their transforms and let frames run; the tests then read the transforms back.
// Code may also move a transform or switch an object off, and the next move, frame or ray cast has
// to respect that. Here the avatar's transform is at its feet and starts half a unit above the
// ground, so tests first let it land before they measure anything.
struct AvatarScene : PhysicsScene {
    GameObject* avatar = nullptr;
    tb::CharacterController* controller = nullptr;
    GameObject* fence = nullptr;

    void SetUp() override {
        // The base loads the scene that Object() and Box() build in; until it has run, the scene
        // pointer is null.
        PhysicsScene::SetUp();
        Ground();
        fence = &Object("Fence", glm::vec3(2, 1, 0), "Fence");
        // Sizes here are full extents, so the near face stands at x = 1.9 and an avatar of radius
        // 0.3 is stopped with its centre at 1.6.
        Box(*fence, glm::vec3(0.2f, 2, 10), false);
        avatar = &Object("Avatar", glm::vec3(0, 0.5f, 0), "MainPlayer");
        controller = &avatar->AddComponent<tb::CharacterController>();
        controller->radius = 0.3f;
        controller->height = 1.8f;
        controller->center = glm::vec3(0, 0.9f, 0);
        Frames(1);
    }
};

TEST_F(AvatarScene, StopsAtTheFenceStandingOnTheGround) {
    Walk(*this, *controller, glm::vec3(0), 0.5);
    EXPECT_TRUE(controller->isGrounded()) << "fell half a unit onto the ground";
    EXPECT_NEAR(avatar->transform().position().y, 0.0f, 0.05f);

    Walk(*this, *controller, glm::vec3(3, 0, 0), 2.0);
    const glm::vec3 p = avatar->transform().position();
    const float contact = 2.0f - 0.1f - 0.3f;
    EXPECT_LT(p.x, contact + 0.02f) << "the fence stops it";
    EXPECT_GT(p.x, contact - 0.1f) << "it walked up to the fence";
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_TRUE(controller->isGrounded());
    // The velocity reflects the motion achieved, not the 3 units/s asked for, so it is near zero
    // while the fence holds the avatar.
    EXPECT_NEAR(controller->velocity().x, 0.0f, 0.1f) << "pressing against the fence";

    // A fence switched off blocks nothing.
    fence->GetComponent<tb::BoxCollider>()->SetEnabled(false);
    Walk(*this, *controller, glm::vec3(3, 0, 0), 1.0);
    EXPECT_GT(avatar->transform().position().x, 3.5f);
    EXPECT_NEAR(controller->velocity().x, 3.0f, 0.1f);
}

TEST_F(AvatarScene, MovingTheTransformPlacesTheCharacterAndInactiveOnesDoNotMove) {
    Walk(*this, *controller, glm::vec3(0), 0.5);
    avatar->transform().SetPosition(glm::vec3(-5, 0, 5));
    // Half a second at -3 units/s covers 1.5 units, from z = 5 to 3.5. If the controller kept its
    // own old position, this walk would start from there instead.
    Walk(*this, *controller, glm::vec3(0, 0, -3), 0.5);
    const glm::vec3 p = avatar->transform().position();
    EXPECT_NEAR(p.x, -5.0f, 0.01f);
    EXPECT_NEAR(p.z, 3.5f, 0.05f) << "walked on from where it was put";
    EXPECT_NEAR(p.y, 0.0f, 0.05f);

    avatar->SetActive(false);
    EXPECT_FALSE(controller->Move(glm::vec3(1, 0, 0)));
    EXPECT_EQ(avatar->transform().position(), p);
}

// The fruit's helper: extra downward acceleration added to the velocity
// every frame on top of gravity.
class ExtraFall : public tb::Component {
    TB_COMPONENT(ExtraFall)
    void Update() override {
        // The object must also carry a Rigidbody, which Fruit() adds. The new velocity is built
        // from the current one, so the pull accumulates frame by frame and gravity's share is
        // kept.
        auto* rb = gameObject().GetComponent<tb::Rigidbody>();
        rb->SetVelocity(rb->velocity() + glm::vec3(0, -50.0f * engine().time().deltaTime(), 0));
    }
};

struct FruitScene : PhysicsScene {
    GameObject& Fruit(const std::string& name, glm::vec3 at) {
        GameObject& g = Object(name, at, "Fruit");
        auto& sphere = g.AddComponent<tb::SphereCollider>();
        sphere.radius = 0.2f;
        g.AddComponent<tb::Rigidbody>();
        return g;
    }
    // Frames until the object is below `y` (or the limit).
    int FramesUntilBelow(GameObject& g, float y, int limit = 600) {
        // The height is tested before each frame, so an object already below y gives 0, and one
        // that never gets there gives the limit. Each frame advances the whole scene, not just
        // this object.
        int n = 0;
        for (; n < limit && g.transform().position().y >= y; ++n) Frames(1);
        return n;
    }
};

TEST_F(FruitScene, FallsLandsAndRestsWithTheTransformFollowing) {
    Ground();
    GameObject& fruit = Fruit("Fruit", glm::vec3(0, 5, 0));
    auto* rb = fruit.GetComponent<tb::Rigidbody>();
    Seconds(0.5);
    const float y = fruit.transform().position().y;
    EXPECT_LT(y, 4.0f);
    EXPECT_GT(y, 3.0f) << "about g t^2 / 2 = 1.2 below the start";
    EXPECT_LT(rb->velocity().y, -3.0f);

    Seconds(3.0);
    EXPECT_NEAR(fruit.transform().position().y, 0.2f, 0.03f) << "resting on the ground";
    EXPECT_NEAR(fruit.transform().position().x, 0.0f, 0.05f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);

    // Back to the pool and out again somewhere else: at rest there, then falls.
    fruit.SetActive(false);
    // The object is moved while inactive, so no frame may pull it back to its old resting place,
    // and it must start from here once active again.
    fruit.transform().SetPosition(glm::vec3(3, 4, 0));
    Seconds(0.5);
    EXPECT_EQ(fruit.transform().position(), glm::vec3(3, 4, 0)) << "an inactive body stays put";
    fruit.SetActive(true);
    Frames(1);
    EXPECT_NEAR(fruit.transform().position().y, 4.0f, 0.02f) << "starts at rest from where it was put";
    Seconds(2.0);
    EXPECT_NEAR(fruit.transform().position().x, 3.0f, 0.05f);
    EXPECT_NEAR(fruit.transform().position().y, 0.2f, 0.03f);
}

TEST_F(FruitScene, VelocitySetByGameCodeCountsAndUseGravityOff) {
    Ground();
    GameObject& plain = Fruit("Plain", glm::vec3(0, 8, 0));
    GameObject& fast = Fruit("Fast", glm::vec3(2, 8, 0));
    fast.AddComponent<ExtraFall>();
    GameObject& floating = Fruit("Floating", glm::vec3(4, 8, 0));
    floating.GetComponent<tb::Rigidbody>()->useGravity = false;

    const int fastFrames = FramesUntilBelow(fast, 1.0f);
    EXPECT_GT(plain.transform().position().y, 3.0f) << "gravity alone is slower";
    // 7 units: about 1.19 s at 9.81, about 0.48 s at 59.81.
    EXPECT_NEAR(fastFrames, 29, 4);
    // The plain fruit was falling during the fast one's frames too, so its total is those frames
    // plus the ones still needed: 1.19 s at 60 frames per second is about 72.
    const int plainFrames = fastFrames + FramesUntilBelow(plain, 1.0f);
    EXPECT_NEAR(plainFrames, 72, 4);
    EXPECT_NEAR(floating.transform().position().y, 8.0f, 1e-3f) << "no gravity, no fall";

    floating.GetComponent<tb::Rigidbody>()->SetVelocity(glm::vec3(1, 0, 0));
    Seconds(1.0);
    EXPECT_NEAR(floating.transform().position().x, 5.0f, 0.05f);
    EXPECT_NEAR(floating.transform().position().y, 8.0f, 1e-3f);
}

TEST_F(PhysicsScene, RaycastPicksTheNearestLiveColliderWhereItIsNow) {
    Ground();
    GameObject& crate = Object("Crate", glm::vec3(0, 0.5f, 0));
    Box(crate, glm::vec3(1), false);
    GameObject& zone = Object("Zone", glm::vec3(0, 0.5f, 0));
    Box(zone, glm::vec3(3), true);
    Frames(2);

    struct Case {
        const char* what;
        bool triggers;
        const char* hit;
        float distance;
    };
    // Seen from y = 10, the zone's top is at 0.5 + 1.5 = 2, distance 8, and the crate's at 0.5 +
    // 0.5 = 1, distance 9. Leaving triggers out must reveal the crate inside the zone.
    const Case cases[] = {{"triggers count", true, "Zone", 8.0f}, {"solids only", false, "Crate", 9.0f}};
    for (const Case& c : cases) {
        tb::PhysicsHit hit;
        ASSERT_TRUE(physics->Raycast(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 50.0f, hit, c.triggers)) << c.what;
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->gameObject().name(), c.hit) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f) << c.what;
    }
    EXPECT_EQ(physics->RaycastAll(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 50.0f).size(), 3u);

    // Moved this frame (no step since): found at its new place; switched off: not found.
    crate.transform().SetPosition(glm::vec3(5, 0.5f, 0));
    tb::PhysicsHit hit;
    // The zone reaches only to x = 1.5, so at x = 5 this ray meets the crate first and, once that
    // is inactive, the ground.
    ASSERT_TRUE(physics->Raycast(glm::vec3(5, 10, 0), glm::vec3(0, -1, 0), 50.0f, hit, false));
    EXPECT_EQ(hit.collider->gameObject().name(), "Crate");
    crate.SetActive(false);
    ASSERT_TRUE(physics->Raycast(glm::vec3(5, 10, 0), glm::vec3(0, -1, 0), 50.0f, hit, false));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    EXPECT_FALSE(physics->Raycast(glm::vec3(5, 10, 0), glm::vec3(0, 1, 0), 50.0f, hit)) << "nothing above";
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// An avatar standing still is not swept again, but anything solid that
// changes around it (the ground going, a crate pushed into it) is seen by
// its next move.
TEST_F(AvatarScene, AnAvatarAtRestStillNoticesTheWorldChanging) {
    // Idle still calls Move every frame with a small downward step from gravity, so the controller
    // gets a chance to notice changes although no walking is asked for.
    auto idle = [&](double seconds) { Walk(*this, *controller, glm::vec3(0), seconds); };
    idle(1.0);
    ASSERT_TRUE(controller->isGrounded());
    const glm::vec3 rest = avatar->transform().position();
    idle(0.5);
    EXPECT_EQ(avatar->transform().position(), rest) << "standing still stays put exactly";
    EXPECT_TRUE(controller->isGrounded());

    GameObject& crate = Object("Crate", rest + glm::vec3(3, 0.5f, 0), "");
    Box(crate, glm::vec3(1), false);
    Frames(2);
    // The crate now spans 0.5 to either side of a centre 0.5 away from the avatar, so its face
    // runs through the avatar's middle and the two overlap.
    crate.transform().SetPosition(rest + glm::vec3(0.5f, 0.5f, 0));  // pushed into the avatar
    idle(0.2);
    EXPECT_GT(glm::distance(avatar->transform().position(), rest), 0.05f) << "pushed out of the crate";

    for (const auto& c : scene->FindRoot("Ground")->components())
        if (auto* box = dynamic_cast<tb::BoxCollider*>(c.get())) box->SetEnabled(false);
    crate.SetActive(false);
    // Being pushed out may have changed the height, so the fall is measured from here. Half a
    // second at 20 units/s² drops about 2.5 units, well past the 0.5 required.
    const float y = avatar->transform().position().y;
    idle(0.5);
    EXPECT_LT(avatar->transform().position().y, y - 0.5f) << "with the ground gone it falls";
    EXPECT_FALSE(controller->isGrounded());
}

}  // namespace
}  // namespace physicstest
