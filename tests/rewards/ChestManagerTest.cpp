// The map chest's wait: the level rule at start and at level-ups, the
// countdown saved at every tick and resumed after a restart, and one
// countdown at a time.
#include <gtest/gtest.h>

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "farm/FarmWorld.h"
#include "rewards/ChestManager.h"
#include "rewards/ChestOnMap.h"

namespace {

struct ChestWorld : farmtest::FarmWorld {
    ChestWorld()
        : FarmWorld([](tb::Scene& s) {
              tb::GameObject& place = s.CreateObject("ChestPlace");
              tb::GameObject& onMap = place.CreateChild("ChestOnMap");
              onMap.CreateChild("Chest");
              place.AddComponent<ChestManager>().chestOnMap = &onMap.AddComponent<ChestOnMap>();
          }) {}
    ChestManager& Manager() { return *ChestManager::instance; }
    bool Out() { return Manager().isShowing && Manager().chestOnMap->gameObject().activeSelf(); }
};

// The store of a save at `level` with `chestTime` saved, before the farm loads.
struct SavedChest {
    int level;
    float chestTime;
};

std::unique_ptr<ChestWorld> StartWith(SavedChest saved) {
    // The world loads its farm at once, so the store is prepared through a
    // first world whose farm is reloaded.
    auto world = std::make_unique<ChestWorld>();
    world->store.SetInt("LevelCurrent", saved.level);
    world->store.SetFloat("ChestTime", saved.chestTime);
    world->ReloadFarm();
    return world;
}

}  // namespace

TEST(ChestManager, TheLevelAndTheSavedTimeDecideWhetherTheChestIsOutAtStart) {
    struct Case {
        SavedChest saved;
        bool out;
        float time;
    };
    const Case cases[] = {
        {{1, 0.0f}, false, 120.0f},   // a new player waits two minutes
        {{4, 57.0f}, false, 120.0f},  // below level 5 every start begins a fresh wait
        {{5, 0.0f}, true, 0.0f},
        {{5, 57.0f}, false, 57.0f},
        {{9, -3.0f}, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.saved.level << ", saved " << c.saved.chestTime);
        auto world = StartWith(c.saved);
        EXPECT_EQ(world->Out(), c.out);
        EXPECT_FLOAT_EQ(world->Manager().SecondsLeft(), c.time);
    }
}

TEST(ChestManager, TheWaitIsSavedEverySecondAndResumedAfterARestart) {
    auto world = StartWith({5, 57.0f});
    world->Seconds(30.0);
    EXPECT_FLOAT_EQ(PlayerPrefSave::ChestTime(), 27.0f);
    EXPECT_FALSE(world->Out());

    world->ReloadFarm();
    EXPECT_FLOAT_EQ(world->Manager().SecondsLeft(), 27.0f) << "time outside the game does not count";
    world->Seconds(26.0);
    EXPECT_FALSE(world->Out());
    world->Seconds(1.0);
    EXPECT_TRUE(world->Out());
    EXPECT_FLOAT_EQ(PlayerPrefSave::ChestTime(), 0.0f);

    // Claimed: away for 120 seconds, then out again.
    world->Manager().HideChest(0.0f);
    EXPECT_FALSE(world->Out());
    world->Seconds(119.0);
    EXPECT_FALSE(world->Out());
    world->Seconds(1.0);
    EXPECT_TRUE(world->Out());
}

TEST(ChestManager, LevelUpsBelowLevelFiveRestartTheWaitWithOneCountdown) {
    auto world = StartWith({1, 0.0f});
    world->Seconds(100.0);
    EXPECT_FLOAT_EQ(world->Manager().SecondsLeft(), 20.0f);

    PlayerPrefSave::SetLevelCurrent(2);
    Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnLevelUp>();
    world->Frames(1);
    PlayerPrefSave::SetLevelCurrent(3);
    Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnLevelUp>();
    EXPECT_FLOAT_EQ(world->Manager().SecondsLeft(), 120.0f);
    world->Seconds(10.0);
    EXPECT_FLOAT_EQ(PlayerPrefSave::ChestTime(), 110.0f) << "one second a second, not faster";

    // From level 5 a level-up leaves a chest that is out where it is.
    world->Seconds(110.0);
    ASSERT_TRUE(world->Out());
    PlayerPrefSave::SetLevelCurrent(5);
    Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnLevelUp>();
    EXPECT_TRUE(world->Out());
}
