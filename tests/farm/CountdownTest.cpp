// The facility countdown every timed farm object shares: whole-second
// ticks, three seconds a tick while it rains, `time` = 1 ending it at the
// next tick, and an unload or destruction stopping it without completion;
// and the position-keyed saved values.
#include <string>
#include <vector>

#include "FarmWorld.h"
#include "core/PlayerPrefSave.h"
#include "farm/BaseFarm.h"
#include "farm/WeatherManager.h"
#include "platform/scene/Transform.h"

namespace {

// The smallest timed facility: it records what the countdown reports.
class CountingFarm : public BaseFarm {
    TB_COMPONENT(CountingFarm)
public:
    std::vector<float> reduced;      // `time` as each tick's handler saw it
    std::vector<double> completedAt;  // game time of each completion
    int started = 0;

    void Begin(float seconds) {
        StartCountDownTime(
            seconds, [this] { completedAt.push_back(engine().time().time()); }, [this] { ++started; },
            [this] { reduced.push_back(time); });
    }
};

struct CountdownTest : ::testing::Test {
    std::unique_ptr<farmtest::FarmWorld> world;
    tb::Handle<CountingFarm> farm;
    tb::Handle<WeatherManager> weather;

    void SetUp() override {
        world.reset();
        world = std::make_unique<farmtest::FarmWorld>([this](tb::Scene& s) {
            weather = &s.CreateObject("WeatherManager").AddComponent<WeatherManager>();
            farm = &s.CreateObject("Farm").AddComponent<CountingFarm>();
        });
    }
    tb::KeyValueStore& Kv() { return world->store; }
    void SetRain(bool on) {
        // The countdown reads only the flag; the weather's own timing is tested with the manager.
        weather->isRaining = on;
    }
    // Whole seconds, each ending just after a tick.
    void Ticks(int n) { world->Seconds(double(n)); }
};

struct CountdownCase {
    const char* name;
    float seconds;
    int rainFromTick;  // ticks before the rain starts; -1 never
    std::vector<float> reduced;
    int completeAfterTick;
};

TEST_F(CountdownTest, TicksFallByOneOrThreeInRainAndCompleteOnceAtZero) {
    const std::vector<CountdownCase> cases = {
        {"ten seconds, no rain", 10.0f, -1, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 10},
        {"ten seconds, rain throughout", 10.0f, 0, {7, 4, 1, -2}, 4},
        {"rain from the middle", 10.0f, 3, {9, 8, 7, 4, 1, -2}, 6},
        {"a start at zero ends at the first tick", 0.0f, -1, {-1}, 1},
        {"a fraction rounds up to whole ticks", 2.5f, -1, {1.5f, 0.5f, -0.5f}, 3},
    };
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetRain(c.rainFromTick == 0);
        const double start = world->Now();
        farm->Begin(c.seconds);
        EXPECT_EQ(farm->started, 1);
        EXPECT_FLOAT_EQ(farm->timeMax, c.seconds);
        for (int tick = 1; tick <= c.completeAfterTick + 2; ++tick) {
            Ticks(1);
            if (tick == c.rainFromTick) SetRain(true);
            if (tick < c.completeAfterTick) {
                EXPECT_TRUE(farm->completedAt.empty()) << "tick " << tick;
            }
        }
        EXPECT_EQ(farm->reduced, c.reduced);
        ASSERT_EQ(farm->completedAt.size(), 1u);
        EXPECT_NEAR(farm->completedAt[0] - start, double(c.completeAfterTick), 1.0 / 30.0);
        EXPECT_EQ(farm->time, 0.0f) << "reads 0 once done";
        EXPECT_FALSE(farm->IsCountingDown());
    }
}

TEST_F(CountdownTest, SettingTimeToOneEndsTheCountdownAtTheNextTickWithOrWithoutRain) {
    for (bool rain : {false, true}) {
        SCOPED_TRACE(rain ? "rain" : "no rain");
        SetUp();
        SetRain(rain);
        farm->Begin(600.0f);
        Ticks(2);
        farm->time = 1.0f;
        EXPECT_TRUE(farm->completedAt.empty());
        Ticks(1);
        EXPECT_EQ(farm->completedAt.size(), 1u);
        EXPECT_EQ(farm->reduced.back(), rain ? -2.0f : 0.0f);
        Ticks(3);
        EXPECT_EQ(farm->completedAt.size(), 1u) << "no ticks after the end";
    }
}

TEST_F(CountdownTest, UnloadingOrDestroyingStopsTheTicksWithoutCompletion) {
    // A handler that saves the seconds left, as the facilities do.
    farm->StartCountDownTime(
        10.0f, [] { ADD_FAILURE() << "completed after an unload"; }, {},
        [f = farm] { f->SaveFollowPosition("TimeCooldown", f->time); });
    const std::string key = farm->FollowPositionKey("TimeCooldown");
    Ticks(3);
    const size_t pending = world->engine->scheduler().PendingCount();
    world->UnloadFarm();
    EXPECT_FALSE(farm);
    EXPECT_LT(world->engine->scheduler().PendingCount(), pending);
    world->Seconds(12.0);
    EXPECT_FLOAT_EQ(Kv().GetFloat(key, -1.0f), 7.0f) << "what a restart resumes from";

    // Destroying the facility alone does the same.
    world->LoadFarm();
    int completed = 0;
    farm->StartCountDownTime(2.0f, [&] { ++completed; });
    Ticks(1);
    world->engine->scenes().Destroy(farm->gameObject());
    world->Seconds(5.0);
    EXPECT_EQ(completed, 0);
}

TEST_F(CountdownTest, AnInactiveFacilityKeepsCounting) {
    farm->Begin(3.0f);
    farm->gameObject().SetActive(false);
    Ticks(3);
    EXPECT_EQ(farm->completedAt.size(), 1u);
}

TEST_F(CountdownTest, SavedValuesAreKeyedByTheWorldPositionXThenZ) {
    tb::GameObject& parent = farm->gameObject();
    parent.transform().SetPosition({4.0f, 3.0f, -1.0f});
    tb::GameObject& child = parent.CreateChild("Tile");
    child.transform().SetLocalPosition({6.0f, 0.0f, -1.5f});
    auto& tile = child.AddComponent<CountingFarm>();
    EXPECT_EQ(tile.FollowPositionKey("statusField"), "statusField10-2.5");

    tile.SaveFollowPosition("statusField", "growing");
    tile.SaveFollowPosition("TimeCooldown", 12.5f);
    tile.SaveFollowPosition("count", 3);
    EXPECT_EQ(Kv().GetText("statusField10-2.5", ""), "growing");
    EXPECT_EQ(tile.GetValueStringFollowPosition("statusField", "x"), "growing");
    EXPECT_FLOAT_EQ(tile.GetValueFloatFollowPosition("TimeCooldown", 0.0f), 12.5f);
    EXPECT_EQ(tile.GetValueIntFollowPosition("count", 0), 3);
    // Absent keys read the given defaults; Y plays no part.
    EXPECT_EQ(tile.GetValueIntFollowPosition("other", -4), -4);
    child.transform().SetLocalPosition({6.0f, 9.0f, -1.5f});
    EXPECT_EQ(tile.GetValueStringFollowPosition("statusField", ""), "growing");
    // Moving it moves its saves.
    child.transform().SetLocalPosition({6.5f, 0.0f, -1.5f});
    EXPECT_EQ(tile.GetValueStringFollowPosition("statusField", "none"), "none");
}

}  // namespace
