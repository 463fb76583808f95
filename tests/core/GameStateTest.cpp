// Game states and the once-per-game services: subscribers taken before the
// state manager wakes, and the rule that a second copy removes itself.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/GameStateManager.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

namespace {

struct StateListener : tb::Component {
    TB_COMPONENT(StateListener)
    std::vector<GameState> heard;
    void OnEnable() override { GameStateManager::AddOnStateChanged(this, &StateListener::Changed); }
    void OnDisable() override { GameStateManager::RemoveOnStateChanged(this, &StateListener::Changed); }
    void Changed(GameState current, GameState, const void*) { heard.push_back(current); }
};

struct GameStateTest : test::EngineFixture, ::testing::Test {
    tb::Handle<StateListener> listener;
    std::vector<tb::Handle<GameStateManager>> managers;

    void SetUp() override {
        // The listener's scene comes first; the manager's scene later, as a
        // screen of the start scene may subscribe before the services wake.
        engine->scenes().RegisterScene(0, "Listeners", [this](tb::Scene& s) {
            listener = &s.CreateObject("Listener").AddComponent<StateListener>();
        });
        engine->scenes().RegisterScene(1, "Services", [this](tb::Scene& s) {
            managers.push_back(&s.CreateObject("GameStateManager").AddComponent<GameStateManager>());
            managers.push_back(&s.CreateObject("GameStateManager (2)").AddComponent<GameStateManager>());
        });
        engine->scenes().LoadScene(0);
    }
};

TEST_F(GameStateTest, ASubscriptionTakenBeforeTheManagerWakesIsTold) {
    ASSERT_EQ(GameStateManager::Instance, nullptr);
    EXPECT_EQ(GameStateManager::SubscriberCount(), 1u);
    engine->scenes().LoadScene(1);
    Frames(1);
    ASSERT_NE(GameStateManager::Instance, nullptr);
    GameStateManager::SceneFarm(nullptr);
    EXPECT_EQ(listener->heard, std::vector<GameState>{GameState::SceneFarm});

    listener->gameObject().SetActive(false);
    GameStateManager::LoadMain(nullptr);
    EXPECT_EQ(listener->heard.size(), 1u);
}

TEST_F(GameStateTest, ASecondManagerRemovesItselfAndTheFirstStays) {
    engine->scenes().LoadScene(1);
    Frames(1);
    ASSERT_NE(managers[0].Get(), nullptr);
    EXPECT_EQ(GameStateManager::Instance, managers[0].Get());
    EXPECT_EQ(managers[1].Get(), nullptr);  // gone with its object at the end of the frame
    EXPECT_EQ(engine->scenes().Find("GameStateManager (2)"), nullptr);

    engine->scenes().Destroy(managers[0]->gameObject());
    Frames(1);
    EXPECT_EQ(GameStateManager::Instance, nullptr);
}

TEST(GameStateNoGameTest, SubscribingWithNoGameRunningThrows) {
    ASSERT_EQ(tb::Engine::Current(), nullptr);
    StateListener loose;
    EXPECT_THROW(GameStateManager::AddOnStateChanged(&loose, &StateListener::Changed), std::logic_error);
    EXPECT_EQ(GameStateManager::SubscriberCount(), 0u);
}

}  // namespace
