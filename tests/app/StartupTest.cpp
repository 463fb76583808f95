// The start-up sequence from the first frame to a playable farm, on a
// memory store with the shipped catalogue.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"
#include "ui/UILoading.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

// Holds what outlives a single run of the game. The game keeps pointers to the store, clock and
// catalogue, so it is declared last and destroyed first.
struct StartupTest : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<Game> game;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
    }
    // Called by each test rather than by SetUp, so that a test can change the catalogue before the
    // game reads it.
    void Start() { game = std::make_unique<Game>(GameOptions{&store, &clock, 99, &catalogue}); }
    // Stands in for closing and reopening the program: the store and clock carry over, the Game
    // does not. The reset comes before Start because the assignment there would otherwise build
    // the new game while the old one still exists.
    void Restart() {
        game->Quit();
        game.reset();
        Start();
    }
    UILoading* Loading() { return game->engine().scenes().FindObjectOfType<UILoading>(); }
    std::vector<int> Scenes() { return game->engine().scenes().LoadedBuildIndices(); }
    int ActiveScene() { return game->engine().scenes().GetActiveScene()->buildIndex(); }

    // Steps until the loading popup has closed (with a step limit).
    int FramesUntilLoaded(int limit = 600) {
        int closedEvents = 0;
        struct Counter {
            int* n;
            void On() { ++*n; }
        } counter{&closedEvents};
        EventDispatcher::Instance().RegisterListener<EventID::OnAnimationEndLoading>(&counter, &Counter::On);
        int frames = 0;
        // Reaching the limit is not a failure here. The function just returns the limit, and the
        // tests find out from the frame count or the active scene.
        while (closedEvents == 0 && frames < limit) {
            game->Frames(1);
            ++frames;
        }
        // The dispatcher is shared and outlives this call, while the counter is on the stack, so
        // the listener has to go before returning.
        EventDispatcher::Instance().RemoveListener<EventID::OnAnimationEndLoading>(&counter, &Counter::On);
        return frames;
    }
};

TEST_F(StartupTest, FirstStartWritesTheBalancesAndSecondStartKeepsThem) {
    Start();
    EXPECT_EQ(PlayerPrefSave::Gem(), 5);
    EXPECT_EQ(PlayerPrefSave::Gold(), 400);
    EXPECT_EQ(PlayerPrefSave::CountPlayGame(), 1);
    EXPECT_EQ(store.GetText("TimeTotalIdleDeco").value_or(""), "2026-01-01T12:00:00+00:00");

    PlayerPrefSave::SetGold(1234);
    PlayerPrefSave::SetGem(2);
    // An hour later, a second start that wrote the time key again would store 13:00 instead of
    // 12:00.
    clock.Advance(3600);
    Restart();
    EXPECT_EQ(PlayerPrefSave::Gold(), 1234);
    EXPECT_EQ(PlayerPrefSave::Gem(), 2);
    EXPECT_EQ(PlayerPrefSave::CountPlayGame(), 2);
    EXPECT_EQ(store.GetText("TimeTotalIdleDeco").value_or(""), "2026-01-01T12:00:00+00:00");
}

TEST_F(StartupTest, SequenceEndsWithTheFarmLoadedActiveAndThePopupClosed) {
    Start();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
    EXPECT_EQ(Scenes(), std::vector<int>{0});

    game->Frames(1);  // frame 0: analytics start, state LoadMain
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadMain);
    game->Frames(1);  // one frame later: SceneFarm and the load begins
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::SceneFarm);
    EXPECT_EQ(GameStateManager::LastState(), GameState::LoadMain);
    ASSERT_NE(Loading(), nullptr);
    EXPECT_TRUE(Loading()->popupShown);
    EXPECT_EQ(Scenes(), (std::vector<int>{0, 1}));  // built at the end of that frame
    EXPECT_EQ(ActiveScene(), 0);                      // not active before one second

    const int frames = FramesUntilLoaded();
    // The bar always runs its 100 steps, even though the load took one frame.
    EXPECT_GE(frames, 100);
    // The count begins after the two frames above. At one step a frame the bar needs 100 frames,
    // which leaves up to nine for opening and closing.
    EXPECT_LT(frames, 110);
    EXPECT_FALSE(Loading()->popupShown);
    EXPECT_EQ(Loading()->txtProgress, "100%");
    EXPECT_FLOAT_EQ(Loading()->imgFill, 1.0f);
    EXPECT_EQ(ActiveScene(), 1);
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(game->engine().targetFrameRate(), 60);
}

TEST_F(StartupTest, ProductTimesAreScaledOnceAtStart) {
    // Has to be set before Start, since the scaling happens as the game starts.
    catalogue.default_Config_Time = 0.5f;
    const float before = catalogue.dataProduct.listProduct.at(0).timeProduce;
    Start();
    game->Frames(2);
    // The time is cut to a whole number before scaling: 5 would become 2.5, and a second scaling
    // would show as 1.25.
    EXPECT_FLOAT_EQ(DataManager::instance->dataProduct.listProduct.at(0).timeProduce, float(int(before)) * 0.5f);
    EXPECT_FLOAT_EQ(catalogue.dataProduct.listProduct.at(0).timeProduce, before);  // the loaded copy is untouched
}

TEST_F(StartupTest, DecorationRoomAndBackReloadTheFarm) {
    Start();
    game->Frames(2);
    FramesUntilLoaded();
    GameManager* firstFarm = GameManager::instance;

    GameStateManager::SceneDecoRoom(nullptr);
    game->Frames(1);
    // One frame is enough to swap the farm (1) for the decoration room (2), while scene 0 stays
    // loaded throughout. The new scene becomes active only later, once the loading has run.
    EXPECT_EQ(Scenes(), (std::vector<int>{0, 2}));
    EXPECT_EQ(GameManager::instance, nullptr);
    FramesUntilLoaded();
    EXPECT_EQ(ActiveScene(), 2);

    GameStateManager::SceneFarm(nullptr);
    game->Frames(1);
    EXPECT_EQ(Scenes(), (std::vector<int>{0, 1}));
    FramesUntilLoaded();
    EXPECT_EQ(ActiveScene(), 1);
    EXPECT_NE(GameManager::instance, nullptr);
    (void)firstFarm;
}

TEST_F(StartupTest, LevelFourLockFollowsTheLevel) {
    Start();
    // Set before the first frame, so the farm is built with the lock still up.
    PlayerPrefSave::SetLevelCurrent(3);
    game->Frames(2);
    FramesUntilLoaded();
    tb::GameObject* lock = GameManager::instance->objUnlockLevel4.Get();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->activeSelf());
    PlayerPrefSave::SetLevelCurrent(4);
    // No frame runs between the post and the check, so the listener must act within PostEvent
    // itself.
    EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
    EXPECT_FALSE(lock->activeSelf());

    // No event is posted this time: the restarted farm has to take the lock's state from the saved
    // level. The old lock pointer died with the first game, so the object is looked up again.
    PlayerPrefSave::SetLevelCurrent(3);
    Restart();
    game->Frames(2);
    FramesUntilLoaded();
    EXPECT_TRUE(GameManager::instance->objUnlockLevel4->activeSelf());
}

}  // namespace
