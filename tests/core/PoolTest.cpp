/*
 * Checks how copies of template objects are handed out, reused and forgotten by the pool, using
 * two switched-off templates in the start scene. A request returns an inactive copy from the
 * template's bucket or makes a new one, so switching a copy off is what gives it back. The pool is
 * reached through static calls, yet its buckets last only as long as the running game. The tests
 * read the bucket and copy counts to see what it still holds.
 */
#include <gtest/gtest.h>

#include "core/SCR_Pool.h"
#include "support/EngineFixture.h"

namespace {

struct PoolTest : test::EngineFixture, ::testing::Test {
    tb::GameObject* coin = nullptr;
    tb::GameObject* gem = nullptr;

    void SetUp() override {
        engine->scenes().RegisterScene(0, "Start", [this](tb::Scene& s) {
            coin = &s.CreateObject("Coin");
            // A place away from the origin, so that a copy left at the default position would be
            // noticed.
            coin->transform().SetPosition({2, 0, 5});
            coin->SetActive(false);
            gem = &s.CreateObject("Gem");
            gem->SetActive(false);
        });
        engine->scenes().LoadScene(0);
    }
};

// Asks the pool for a copy of another template while it wakes, as an
// effect that spawns a sparkle of its own does.
struct SpawnsOnAwake : tb::Component {
    TB_COMPONENT(SpawnsOnAwake)
    tb::Handle<tb::GameObject> other;
    // Makes a second pool request while the first is still creating this object. With an empty
    // handle it asks for nothing.
    void Awake() override {
        if (tb::GameObject* t = other.Get()) SCR_Pool::GetFreeObject(*t);
    }
};

TEST_F(PoolTest, FirstRequestMakesOneActiveCopyPlacedAsTheTemplate) {
    tb::GameObject* c = SCR_Pool::GetFreeObject(*coin);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, coin);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(c->transform().position(), glm::vec3(2, 0, 5));
    EXPECT_EQ(SCR_Pool::BucketCount(), 1u);
    EXPECT_EQ(SCR_Pool::GetObjectList(*coin).size(), 1u);
}

TEST_F(PoolTest, ReturnedCopyIsReusedAndBusyCopiesAreNot) {
    tb::GameObject* first = SCR_Pool::GetFreeObject(*coin);
    tb::GameObject* second = SCR_Pool::GetFreeObject(*coin);
    EXPECT_NE(first, second);
    // Switching off is the whole return step. The next request finds this copy free, passes over
    // the busy second one and leaves the list at two.
    first->SetActive(false);
    EXPECT_EQ(SCR_Pool::GetFreeObject(*coin), first);
    EXPECT_EQ(SCR_Pool::GetObjectList(*coin).size(), 2u);
}

TEST_F(PoolTest, FlushStartsNewBucketsAndCopiesOfCopiesAreOtherTemplates) {
    tb::GameObject* c = SCR_Pool::GetFreeObject(*coin);
    c->SetActive(false);
    // Flush forgets the copies without destroying them: c still exists and is inactive, but it is
    // not handed out again.
    SCR_Pool::Flush();
    EXPECT_NE(SCR_Pool::GetFreeObject(*coin), c);

    // Buckets go by the exact object passed in, so c used as a template gets its own bucket beside
    // the coin's.
    tb::GameObject* fromCopy = SCR_Pool::GetFreeObject(*c);
    EXPECT_EQ(SCR_Pool::BucketCount(), 2u);
    EXPECT_NE(fromCopy, c);
}

TEST_F(PoolTest, DeactivateAllDetachesAndSwitchesOff) {
    tb::GameObject* c = SCR_Pool::GetFreeObject(*coin);
    // The parent is itself switched off, so the copy must be detached as well as deactivated to be
    // usable later.
    c->SetParent(gem);
    SCR_Pool::DeactivateAllObject();
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_FALSE(c->activeSelf());
}

TEST_F(PoolTest, CopiesThatDiedWithTheirSceneAreSkipped) {
    tb::GameObject* c = SCR_Pool::GetFreeObject(*coin);
    c->SetActive(false);
    // The copy was free when it died, so a request that trusted the list would return a destroyed
    // object.
    engine->scenes().Destroy(*c);
    Frames(1);
    tb::GameObject* fresh = SCR_Pool::GetFreeObject(*coin);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeSelf());
    // The dead entry has left the list too, so only the fresh copy counts.
    EXPECT_EQ(SCR_Pool::GetObjectList(*coin).size(), 1u);
}

TEST_F(PoolTest, ACopyAskingForAnotherTemplateWhileWakingIsStillListed) {
    // An active template: its copy wakes inside Instantiate. Its bucket is
    // the only one, so the gem's bucket made during that Awake moves the
    // bucket list the request is working on.
    tb::GameObject& burst = engine->scenes().GetActiveScene()->CreateObject("Burst");
    // The handle is filled in after AddComponent returns, so an Awake run inside that call would
    // find it empty and make no request.
    burst.AddComponent<SpawnsOnAwake>().other = tb::Handle<tb::GameObject>(gem);
    tb::GameObject* c = SCR_Pool::GetFreeObject(burst);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SCR_Pool::GetObjectList(burst), std::vector<tb::GameObject*>{c});
    EXPECT_EQ(SCR_Pool::GetObjectList(*gem).size(), 1u);
    EXPECT_EQ(SCR_Pool::BucketCount(), 2u);
}

TEST_F(PoolTest, ANewGameStartsWithAnEmptyPool) {
    SCR_Pool::GetFreeObject(*coin);
    SCR_Pool::GetFreeObject(*gem);
    ASSERT_EQ(SCR_Pool::BucketCount(), 2u);
    // Ending the game destroys the templates too, so coin and gem must not be used after this
    // line.
    engine.reset();
    EXPECT_EQ(SCR_Pool::BucketCount(), 0u);  // no game running
    engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 1});
    EXPECT_EQ(SCR_Pool::BucketCount(), 0u);
}

}  // namespace
