// Cached world values of transforms: every read after a change of a local
// value, of a parent's value or of the parent itself sees the new world, as
// if the chain were multiplied out on every read.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "support/EngineFixture.h"

namespace {

struct TransformTest : test::EngineFixture, ::testing::Test {
    tb::Scene* scene = nullptr;
    tb::GameObject* root = nullptr;
    tb::GameObject* child = nullptr;
    tb::GameObject* grandchild = nullptr;

    void SetUp() override {
        engine->scenes().RegisterScene(0, "Start", [](tb::Scene&) {});
        scene = engine->scenes().LoadScene(0);
        root = &scene->CreateObject("Root");
        child = &root->CreateChild("Child");
        grandchild = &child->CreateChild("Grandchild");
        root->transform().SetLocalPosition({10, 0, 0});
        root->transform().SetLocalEulerAngles({0, 90, 0});
        child->transform().SetLocalPosition({0, 0, 2});
        child->transform().SetLocalScale({2, 2, 2});
        grandchild->transform().SetLocalPosition({1, 0, 0});
    }

    // The world matrix multiplied out from the locals, with no cache.
    static glm::mat4 Chain(const tb::GameObject& g) {
        const tb::Transform& t = g.transform();
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                                glm::scale(glm::mat4(1.0f), t.localScale());
        return g.parent() ? Chain(*g.parent()) * local : local;
    }
    static void ExpectWorld(const tb::GameObject& g) {
        const glm::mat4 want = Chain(g);
        const glm::mat4 got = g.transform().localToWorldMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(got[c][r], want[c][r]) << g.name() << " [" << c << "][" << r << "]";
        EXPECT_EQ(g.transform().position(), glm::vec3(want[3]));
    }
};

TEST_F(TransformTest, MovingTurningOrScalingAParentMovesEveryDescendant) {
    ExpectWorld(*grandchild);  // primes every cache down the chain
    const glm::vec3 before = grandchild->transform().position();

    root->transform().SetLocalPosition({0, 5, 0});
    ExpectWorld(*grandchild);
    EXPECT_NE(grandchild->transform().position(), before);

    child->transform().SetLocalEulerAngles({0, 0, 45});
    root->transform().SetLocalScale({1, 3, 1});
    ExpectWorld(*child);
    ExpectWorld(*grandchild);
    EXPECT_FLOAT_EQ(grandchild->transform().lossyScale().y, 6.0f);

    // A world-space write on the middle of the chain moves what hangs below.
    child->transform().SetPosition({-4, 1, 7});
    EXPECT_NEAR(glm::distance(child->transform().position(), glm::vec3(-4, 1, 7)), 0.0f, 1e-4f);
    ExpectWorld(*grandchild);
}

TEST_F(TransformTest, AReparentedObjectFollowsItsNewParentOnly) {
    tb::GameObject& other = scene->CreateObject("Other");
    other.transform().SetLocalPosition({0, 0, -50});
    ExpectWorld(*grandchild);
    ExpectWorld(other);

    // Keeping its world pose: the same place, now under the other root.
    const glm::vec3 at = child->transform().position();
    child->SetParent(&other, true);
    EXPECT_NEAR(glm::distance(child->transform().position(), at), 0.0f, 1e-4f);
    ExpectWorld(*grandchild);

    // Keeping its local values: the world jumps with the new parent.
    child->SetParent(root, false);
    ExpectWorld(*grandchild);
    child->SetParent(&other, false);
    ExpectWorld(*grandchild);

    // From now on the old parent's moves leave it alone, the new one's carry it.
    const glm::vec3 before = grandchild->transform().position();
    root->transform().SetLocalPosition({99, 99, 99});
    EXPECT_EQ(grandchild->transform().position(), before);
    other.transform().SetLocalPosition({0, 1, -50});
    ExpectWorld(*grandchild);
    EXPECT_NE(grandchild->transform().position(), before);
}

TEST_F(TransformTest, WorldVersionGrowsOnRealChangesOnly) {
    (void)grandchild->transform().position();
    const uint32_t v = grandchild->transform().worldVersion();
    child->transform().SetLocalPosition(child->transform().localPosition());  // the same value
    (void)grandchild->transform().position();
    EXPECT_EQ(grandchild->transform().worldVersion(), v) << "an unchanged write is no move";

    root->transform().SetLocalPosition({1, 2, 3});
    EXPECT_NE(grandchild->transform().worldVersion(), v) << "a parent's move is the child's move";
    const uint32_t moved = grandchild->transform().worldVersion();
    (void)grandchild->transform().position();
    grandchild->SetParent(root, true);
    EXPECT_NE(grandchild->transform().worldVersion(), moved) << "a new parent is a move";
}

}  // namespace
