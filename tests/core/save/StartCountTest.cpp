// Counting the game's starts: the first-run balances go only into a save
// without any progress, and a damaged start count is repaired, never taken
// for a new game.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "app/Game.h"
#include "core/PlayerPrefSave.h"
#include "core/data/CatalogueLoader.h"
#include "platform/base/Log.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"

namespace {

// Each test seeds a memory store with keys, runs the game once from construction to Quit, and
// reads the same store back. The store and the clock belong to the fixture while each game is
// short-lived, so whatever one start leaves for the next has to go through them. The catalogue is
// loaded before every test, and a failed load stops the test before any game is built.
struct StartCountTest : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
    }
    // The game is a local, so it is gone when this returns and the caller reads what it left
    // behind. Calling this twice on one store plays a restart.
    void StartOnce() {
        Game game(GameOptions{&store, &clock, 99, &catalogue});
        game.Quit();
    }
};

TEST_F(StartCountTest, FirstRunBalancesOnlyForASaveWithoutProgress) {
    struct Case {
        const char* name;
        std::function<void(tb::MemoryStore&)> before;
        bool firstRun;     // gold 400, gems 5 and the idle start written
        // A usable count goes up by one, so 4 becomes 5. A missing, negative or wrongly typed one
        // ends at 1, and the largest int stays put instead of overflowing.
        int countAfter;
    };
    const Case cases[] = {
        {"empty save", [](tb::MemoryStore&) {}, true, 1},
        {"counter of the wrong kind",
         [](tb::MemoryStore& s) {
             // The count is stored as text here, and it is not read as a number: the start ends at
             // 1, not at 8.
             s.SetText("CountPlayGame", "7");
             s.SetText("Gold", "1234");
             s.SetText("Gem", "2");
         },
         false, 1},
        {"counter at -1",
         [](tb::MemoryStore& s) {
             // Only gems are seeded, so this also checks that a single balance is enough to count
             // as progress.
             s.SetInt("CountPlayGame", -1);
             s.SetText("Gem", "2");
         },
         false, 1},
        {"counter missing beside a level", [](tb::MemoryStore& s) { s.SetInt("LevelCurrent", 5); }, false, 1},
        {"counter missing beside a mission's progress", [](tb::MemoryStore& s) { s.SetInt("CountMission3", 2); },
         false, 1},
        {"counter 0 beside experience",
         [](tb::MemoryStore& s) {
             s.SetInt("CountPlayGame", 0);
             s.SetFloat("ExpCurrent", 3);
         },
         false, 1},
        {"counter at -1 and no progress", [](tb::MemoryStore& s) { s.SetInt("CountPlayGame", -1); }, true, 1},
        {"counter at its largest", [](tb::MemoryStore& s) { s.SetInt("CountPlayGame", INT_MAX); }, false,
         INT_MAX},
        {"a later start", [](tb::MemoryStore& s) { s.SetInt("CountPlayGame", 4); }, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning into the same object empties it between cases, so no key from one case can
        // pass for progress in the next.
        store = tb::MemoryStore();
        c.before(store);
        // Read after seeding and before the start, so a case without gold also checks that none
        // appears.
        const auto goldBefore = store.GetText("Gold");
        const auto gemBefore = store.GetText("Gem");
        StartOnce();
        EXPECT_EQ(store.GetInt("CountPlayGame"), c.countAfter);
        if (c.firstRun) {
            EXPECT_EQ(store.GetText("Gold"), "400");
            EXPECT_EQ(store.GetText("Gem"), "5");
            EXPECT_TRUE(store.HasKey("TimeTotalIdleDeco"));
        } else {
            EXPECT_EQ(store.GetText("Gold"), goldBefore) << "the player's gold was overwritten";
            EXPECT_EQ(store.GetText("Gem"), gemBefore) << "the player's gems were overwritten";
            EXPECT_FALSE(store.HasKey("TimeTotalIdleDeco"));
        }
    }
}

TEST_F(StartCountTest, ARepairedCounterIsLoggedAndCountsOnFromThere) {
    store.SetText("CountPlayGame", "x");
    store.SetText("Gold", "1234");
    std::vector<std::string> lines;
    auto previous = tb::Log::SetSink([&](tb::LogLevel level, std::string_view text) {
        if (level >= tb::LogLevel::Warn) lines.emplace_back(text);
    });
    StartOnce();
    // The sink writes into a local vector, so it has to be put back before the test returns.
    tb::Log::SetSink(previous);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("CountPlayGame") != std::string::npos && l.find("not a new game") != std::string::npos;
    }));
    // The second start finds the repaired 1 in the store and makes it 2.
    StartOnce();
    EXPECT_EQ(store.GetInt("CountPlayGame"), 2);
    EXPECT_EQ(store.GetText("Gold"), "1234");
}

}  // namespace
