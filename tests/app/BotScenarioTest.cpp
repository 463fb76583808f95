// The bot plays a new game through the automation interface for a bounded
// number of game minutes: the tutorial ends, level 5 comes, every kind of
// facility the levels reached bring is used, the farm never stalls, and a
// farmer left with no gold and no stock earns again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/Bot.h"
#include "support/PlayedGame.h"

using nlohmann::json;

namespace {

// Under the sanitizers the game runs several times slower: there the bot
// plays the tutorial through (every memory access of its commands is
// checked), and the balance it proves is left to the normal build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct BotScenario : PlayedGame {
    Bot MakeBot() {
        return Bot([this](const std::string& line) { return automation->Execute(line); });
    }
    int ReachedLevel(const BotReport& r) { return r.levelMinutes.empty() ? 0 : r.levelMinutes.rbegin()->first; }
};

}  // namespace

TEST_F(BotScenario, ANewGameReachesLevelFiveUsingEveryFacility) {
    Play(1);
    Bot bot = MakeBot();
    const BotReport& r = bot.Play(BotOptions{.minutes = kSanitized ? 9.0 : 45.0, .stopLevel = 6});
    EXPECT_TRUE(r.failures.empty()) << r.failures.front();
    ASSERT_GE(r.tutorialMinute, 0.0) << "the tutorial did not end";
    EXPECT_LE(r.tutorialMinute, 20.0);
    if (kSanitized) return;
    ASSERT_GE(ReachedLevel(r), 5) << Bot::ReportJson(r);

    // Each kind of facility from the level that brings it: the bot used it
    // once the level had come (and the purchase shows in the report).
    const struct {
        const char* kind;
        int level;
    } kinds[] = {{"field", 1}, {"pen", 1},      {"lot", 1},   {"machine", 2},    {"order", 2},
                 {"customer", 4}, {"decoration", 1}, {"wheel", 1}, {"chest", 5}, {"storage", 3}};
    for (const auto& k : kinds) {
        if (ReachedLevel(r) < k.level) continue;
        EXPECT_GT(r.used.count(k.kind) ? r.used.at(k.kind) : 0, 0) << k.kind << " never used";
    }
    bool boughtDecoration = false;
    for (const BotPurchase& p : r.purchases) boughtDecoration |= p.money == "gem";
    EXPECT_TRUE(boughtDecoration);
    EXPECT_LT(r.longestStallMinutes, 10.0) << "neither gold nor experience rose for that long";
    ASSERT_FALSE(r.samples.empty());
    EXPECT_GE(r.samples.size(), size_t(r.minutesPlayed) - 1) << "a sample every game minute";

    // No dead end: every coin and every unit of stock gone, the farm earns
    // again from what grows for nothing.
    Do(json{{"cmd", "set"}, {"key", "Gold"}, {"kind", "text"}, {"value", "0"}});
    for (int id = 0; id < catalogue.ProductCount(); ++id)
        Do(json{{"cmd", "set"}, {"key", "TotalProduct" + std::to_string(id)}, {"kind", "int"}, {"value", 0}});
    Bot broke = MakeBot();
    broke.Play(BotOptions{.minutes = 6.0});
    EXPECT_GT(State()["gold"].get<double>(), 0.0) << "a farmer with nothing could not earn again";
}
