// The saved state: defaults, exact key texts and kinds (the save format),
// additive and presence-only operations, and the text forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "SaveFixture.h"
#include "core/PlayerPrefSave.h"

namespace {

using Kind = tb::ValueKind;
using PlayerPrefSaveTest = test::SaveFixture;

// GetPrice is left out on purpose: its first read stores the price it is given, so it would break
// the check that the store stays empty.
TEST_F(PlayerPrefSaveTest, EmptyStoreReadsTheDefaultsAndReadingWritesNothing) {
    EXPECT_EQ(PlayerPrefSave::Gold(), 400);
    EXPECT_EQ(PlayerPrefSave::Gem(), 10);
    EXPECT_EQ(PlayerPrefSave::LevelCurrent(), 1);
    EXPECT_EQ(PlayerPrefSave::Music(), 0.5f);
    EXPECT_EQ(PlayerPrefSave::Sound(), 1.0f);
    EXPECT_EQ(PlayerPrefSave::Vibration(), 1.0f);
    EXPECT_EQ(PlayerPrefSave::GetDecoCurrent(3), -1);
    // Returning double lets int, float and yes/no readers share one table, and the lambdas supply
    // the arguments some readers need. The names serve only as labels for a failure.
    const std::pair<const char*, std::function<double()>> zeros[] = {
        {"CountPlayGame", [] { return PlayerPrefSave::CountPlayGame(); }},
        {"ExpCurrent", [] { return PlayerPrefSave::ExpCurrent(); }},
        {"FirstOder", [] { return PlayerPrefSave::FirstOder(); }},
        {"IdMissionCurrent", [] { return PlayerPrefSave::IdMissionCurrent(); }},
        {"RainyTime", [] { return PlayerPrefSave::RainyTime(); }},
        {"AutoHarvestTime", [] { return PlayerPrefSave::AutoHarvestTime(); }},
        {"AllCutsomers", [] { return PlayerPrefSave::AllCutsomers(); }},
        {"ChestTime", [] { return PlayerPrefSave::ChestTime(); }},
        {"AllAdCount", [] { return PlayerPrefSave::AllAdCount(); }},
        {"GetTotalProduct", [] { return PlayerPrefSave::GetTotalProduct(2); }},
        {"GetAdsDeco", [] { return PlayerPrefSave::GetAdsDeco(1, 2); }},
        {"GetCountMission", [] { return PlayerPrefSave::GetCountMission(4); }},
        {"CheckUnlockItem", [] { return PlayerPrefSave::CheckUnlockItem("HenHouse") ? 1 : 0; }},
        {"CheckOwnDeco", [] { return PlayerPrefSave::CheckOwnDeco(1, 2) ? 1 : 0; }},
    };
    for (const auto& [name, read] : zeros) EXPECT_EQ(read(), 0) << name;
    const std::pair<const char*, std::function<std::string()>> texts[] = {
        {"TimeExit", [] { return PlayerPrefSave::TimeExit(); }},
        {"TimeTotalIdleDeco", [] { return PlayerPrefSave::TimeTotalIdleDeco(); }},
        {"TimeSpinWheel", [] { return PlayerPrefSave::TimeSpinWheel(); }},
        {"GetTimeSaveIdleDeco", [] { return PlayerPrefSave::GetTimeSaveIdleDeco(1, 2); }},
        {"Username", [] { return PlayerPrefSave::Username(); }},
    };
    for (const auto& [name, read] : texts) EXPECT_EQ(read(), "") << name;
    // Checked after all the reads above, so a default written back by one of them shows up here.
    EXPECT_TRUE(store.Keys().empty()) << "a read must not write";
    EXPECT_TRUE(logLines.empty());
}

// Every write lands under exactly its key text and kind, and reads back.
TEST_F(PlayerPrefSaveTest, EachWriteUsesItsKeyTextAndKind) {
    // The key is the complete text as stored, not the prefix. These texts are the save format:
    // renaming one makes the value in existing saves unreachable, and the game would fall back to
    // the default.
    struct Case {
        const char* key;
        Kind kind;
        std::function<void()> write;
        std::function<bool()> readsBack;
    };
    using P = PlayerPrefSave;
    // Operations with arguments build the key from them, so UnlockDeco(2, 3) writes
    // "OwnDeco2number3". SetTimeIdleDeco is given no time: it stamps the current clock, which the
    // fixture has standing at noon UTC on 1 January 2026.
    const Case cases[] = {
        {"CountPlayGame", Kind::Int, [] { P::SetCountPlayGame(3); }, [] { return P::CountPlayGame() == 3; }},
        {"Gold", Kind::Text, [] { P::SetGold(1234.5); }, [] { return P::Gold() == 1234.5; }},
        {"Gem", Kind::Text, [] { P::SetGem(7); }, [] { return P::Gem() == 7; }},
        {"TimeExit", Kind::Text, [] { P::SetTimeExit("t"); }, [] { return P::TimeExit() == "t"; }},
        {"LevelCurrent", Kind::Int, [] { P::SetLevelCurrent(9); }, [] { return P::LevelCurrent() == 9; }},
        {"ExpCurrent", Kind::Float, [] { P::SetExpCurrent(2.5f); }, [] { return P::ExpCurrent() == 2.5f; }},
        {"FirstOder", Kind::Int, [] { P::SetFirstOder(1); }, [] { return P::FirstOder() == 1; }},
        {"Music", Kind::Float, [] { P::SetMusic(0); }, [] { return P::Music() == 0; }},
        {"Sound", Kind::Float, [] { P::SetSound(0); }, [] { return P::Sound() == 0; }},
        {"Vibration", Kind::Float, [] { P::SetVibration(0); }, [] { return P::Vibration() == 0; }},
        {"TimeTotalIdleDeco", Kind::Text, [] { P::SetTimeTotalIdleDeco("a"); },
         [] { return P::TimeTotalIdleDeco() == "a"; }},
        {"TimeSpinWheel", Kind::Text, [] { P::SetTimeSpinWheel("b"); },
         [] { return P::TimeSpinWheel() == "b"; }},
        {"IdMissionCurrent", Kind::Int, [] { P::SetIdMissionCurrent(8); },
         [] { return P::IdMissionCurrent() == 8; }},
        {"RainyTime", Kind::Float, [] { P::SetRainyTime(30); }, [] { return P::RainyTime() == 30; }},
        {"AutoHarvestTime", Kind::Float, [] { P::SetAutoHarvestTime(60); },
         [] { return P::AutoHarvestTime() == 60; }},
        {"AllCutsomers", Kind::Int, [] { P::SetAllCutsomers(12); }, [] { return P::AllCutsomers() == 12; }},
        {"ChestTime", Kind::Float, [] { P::SetChestTime(5); }, [] { return P::ChestTime() == 5; }},
        {"Username", Kind::Text, [] { P::SetUsername("Ab3dEf9h"); },
         [] { return P::Username() == "Ab3dEf9h"; }},
        {"AllAdCount", Kind::Int, [] { P::SetAllAdCount(4); }, [] { return P::AllAdCount() == 4; }},
        {"UnlockItemHenHouse", Kind::Int, [] { P::UnlockItem("HenHouse"); },
         [] { return P::CheckUnlockItem("HenHouse"); }},
        {"priceHenHouse", Kind::Float, [] { P::SavePrice("HenHouse", 75); },
         [] { return P::GetPrice("HenHouse", 150) == 75; }},
        {"TotalProduct5", Kind::Int, [] { P::ChangeTotalProduct(5, 3); },
         [] { return P::GetTotalProduct(5) == 3; }},
        {"OwnDeco2number3", Kind::Int, [] { P::UnlockDeco(2, 3); }, [] { return P::CheckOwnDeco(2, 3); }},
        {"TimeIdleDeco2number3", Kind::Text, [] { P::SetTimeIdleDeco(2, 3); },
         [] { return P::GetTimeSaveIdleDeco(2, 3) == "2026-01-01T12:00:00+00:00"; }},
        {"DecoCurrent1", Kind::Int, [] { P::SetDecoCurrent(1, 4); },
         [] { return P::GetDecoCurrent(1) == 4; }},
        {"AdsDeco0number11", Kind::Int, [] { P::SaveAdsDeco(0, 11); },
         [] { return P::GetAdsDeco(0, 11) == 1; }},
        {"CountMission4", Kind::Int, [] { P::SetCountMission(4, 1); },
         [] { return P::GetCountMission(4) == 1; }},
    };
    for (const Case& c : cases) {
        // A new store for each row makes Keys() an exact list, so a second key written on the side
        // fails the row, and nothing left by an earlier row can hide a missing write.
        tb::MemoryStore fresh;
        tb::KeyValueStore::SetCurrent(&fresh);
        c.write();
        EXPECT_EQ(fresh.Keys(), std::vector<std::string>{c.key}) << c.key;
        // The kind belongs to the format as much as the key does: Gold and Gem are numbers to the
        // callers but must be stored as Text.
        EXPECT_EQ(fresh.KindOf(c.key), c.kind) << c.key;
        EXPECT_TRUE(c.readsBack()) << c.key;
    }
    EXPECT_TRUE(logLines.empty());
}

// Amounts pass through MoneyText on the way in and ParseMoneyText on the way out, so this covers
// the rounding of the text as well as what happens when the text is no number.
TEST_F(PlayerPrefSaveTest, MoneyIsSavedAsTextAndADamagedTextReadsAsTheDefault) {
    // The sum is really 0.30000000000000004; fifteen significant digits drop the tail.
    PlayerPrefSave::SetGold(0.1 + 0.2);
    EXPECT_EQ(store.GetText("Gold"), "0.3");
    // 1e15 has sixteen digits, one more than the format holds, so it takes the exponent form and
    // must still read back exactly.
    PlayerPrefSave::SetGem(1e15);
    EXPECT_EQ(store.GetText("Gem"), "1e+15");
    EXPECT_EQ(PlayerPrefSave::Gem(), 1e15);

    // Written straight to the store, because SetGold could not produce such a text.
    store.SetText("Gold", "lots");
    EXPECT_EQ(PlayerPrefSave::Gold(), 400);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("Gold"), std::string::npos) << logLines[0];
    EXPECT_EQ(store.GetText("Gold"), "lots") << "a damaged value is reported, not overwritten";

    // The store is inspected directly and Gold() is not called again, so the second log line can
    // only come from the refused write.
    PlayerPrefSave::SetGold(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(store.GetText("Gold"), "lots") << "NaN must never reach the save";
    EXPECT_EQ(logLines.size(), 2u);
}

// A damaged amount stays in the save as it is (only a real change replaces
// it) and the log line shows a short, printable excerpt of it.
TEST_F(PlayerPrefSaveTest, ADamagedAmountIsQuotedShortAndPrintableAndKept) {
    // It begins with digits, so a parser that stops at the first bad byte would take it for 12.
    // The control bytes test the escaping and the 500 nines test the cut.
    const std::string damaged = "12\x01\x1b[2J\n" + std::string(500, '9') + "x";
    store.SetText("Gem", damaged);
    EXPECT_EQ(PlayerPrefSave::Gem(), 10);
    EXPECT_EQ(PlayerPrefSave::Gem(), 10);
    // Two reads gave one line, so what has been reported is remembered. Getters may run often, and
    // without this a single bad value would flood the log.
    ASSERT_EQ(logLines.size(), 1u) << "one line for one damaged value, however often it is read";
    const std::string& line = logLines[0];
    EXPECT_NE(line.find("Gem"), std::string::npos) << line;
    EXPECT_NE(line.find("12\\x01\\x1b[2J\\x0a999"), std::string::npos) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;
    EXPECT_LT(line.size(), 200u) << line;
    // The unsigned type matters: as plain char, bytes from 0x80 up can be negative and would fail
    // the comparison although they are no control bytes.
    for (unsigned char c : line) EXPECT_GE(c, 0x20) << "a raw control byte reached the log";
    EXPECT_EQ(store.GetText("Gem"), damaged);

    PlayerPrefSave::SetGem(3);
    EXPECT_EQ(store.GetText("Gem"), "3");
    // The bytes are the same as before, but the value was replaced in between, so this counts as
    // new damage and is not silenced by the earlier report.
    store.SetText("Gem", damaged);  // damaged again later: reported again
    EXPECT_EQ(PlayerPrefSave::Gem(), 10);
    EXPECT_EQ(logLines.size(), 2u);
}

// The limit counts bytes, not characters. Each Chinese character here takes three in UTF-8, so a
// limit of 4 ends inside the first one and falls back to "ab", while 5 just fits it. Quotes and
// backslashes are escaped too, which keeps the excerpt unambiguous inside a quoted log line.
TEST(LogExcerpt, CutsAtCharacterBoundariesAndEscapesControlBytes) {
    // The last row needs its explicit length of 3: built from the literal alone, the string would
    // end at the zero byte and hold only "a".
    const std::tuple<std::string, size_t, std::string> cases[] = {
        {"400", 40, "400"},
        {"abcdef", 3, "abc..."},
        {"a\tb\x7f\"\\", 40, "a\\x09b\\x7f\\x22\\x5c"},
        {"ab金币", 4, "ab..."},  // never half a character
        {"ab金币", 5, "ab金..."},
        {std::string("a\0b", 3), 40, "a\\x00b"},
    };
    for (const auto& [text, limit, expected] : cases) EXPECT_EQ(LogExcerpt(text, limit), expected) << text;
}

// Values of the right kind that cannot be: each reads as its nearest sound
// value or its default, logged once per value, and stays stored as it was.
TEST_F(PlayerPrefSaveTest, ImpossibleValuesReadAsSoundOnes) {
    using P = PlayerPrefSave;
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so tests for too small and too large both let it
    // through; it needs a rule of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Reads are widened to double so that counts, times and money share one column of expected
    // values.
    struct Case {
        const char* key;
        std::function<void()> store;
        std::function<double()> read;
        double expected;
    };
    // These helpers return the write instead of doing it, so each row plants its value only when
    // its turn comes. They capture key and value by copy because the helper call has ended by
    // then, and they go to the store directly, past the setters.
    auto Int = [this](const char* key, int v) { return [this, key, v] { store.SetInt(key, v); }; };
    auto Float = [this](const char* key, float v) { return [this, key, v] { store.SetFloat(key, v); }; };
    auto Text = [this](const char* key, const char* v) { return [this, key, v] { store.SetText(key, v); }; };
    // A finite value outside its range mostly moves to the nearest bound: Music 7 reads 1,
    // ChestTime 1e30 reads seven days (604800 seconds), and Gold -50 reads 0, not its default of
    // 400. Infinity and NaN have no nearest bound and give the default, so Sound reads 1.
    // ExpCurrent differs: 1e30 reads as 0 and not as some upper limit.
    const Case cases[] = {
        {"LevelCurrent", Int("LevelCurrent", -3), [] { return P::LevelCurrent(); }, 1},
        {"LevelCurrent", Int("LevelCurrent", 0), [] { return P::LevelCurrent(); }, 1},
        {"IdMissionCurrent", Int("IdMissionCurrent", -1), [] { return P::IdMissionCurrent(); }, 0},
        {"CountPlayGame", Int("CountPlayGame", INT_MIN), [] { return P::CountPlayGame(); }, 0},
        {"FirstOder", Int("FirstOder", 5), [] { return P::FirstOder(); }, 1},
        {"AllCutsomers", Int("AllCutsomers", -9), [] { return P::AllCutsomers(); }, 0},
        {"TotalProduct4", Int("TotalProduct4", -5), [] { return P::GetTotalProduct(4); }, 0},
        {"CountMission2", Int("CountMission2", -2), [] { return P::GetCountMission(2); }, 0},
        {"AdsDeco1number2", Int("AdsDeco1number2", -1), [] { return P::GetAdsDeco(1, 2); }, 0},
        {"DecoCurrent3", Int("DecoCurrent3", -7), [] { return P::GetDecoCurrent(3); }, -1},
        {"ExpCurrent", Float("ExpCurrent", inf), [] { return P::ExpCurrent(); }, 0},
        {"ExpCurrent", Float("ExpCurrent", 1e30f), [] { return P::ExpCurrent(); }, 0},
        {"ExpCurrent", Float("ExpCurrent", -4), [] { return P::ExpCurrent(); }, 0},
        {"RainyTime", Float("RainyTime", -5), [] { return P::RainyTime(); }, 0},
        {"AutoHarvestTime", Float("AutoHarvestTime", nan), [] { return P::AutoHarvestTime(); }, 0},
        {"ChestTime", Float("ChestTime", 1e30f), [] { return P::ChestTime(); }, 7 * 24 * 3600},
        {"TimeCooldown10-2.5", Float("TimeCooldown10-2.5", 1e30f),
         [] { return P::GetFloat("TimeCooldown10-2.5", 0); }, 7 * 24 * 3600},
        {"TimeCooldown10-2.5", Float("TimeCooldown10-2.5", inf),
         [] { return P::GetFloat("TimeCooldown10-2.5", 0); }, 0},
        {"timeGrow3-4", Float("timeGrow3-4", -inf), [] { return P::GetFloat("timeGrow3-4", 0); }, 0},
        {"Music", Float("Music", 7), [] { return P::Music(); }, 1},
        {"Sound", Float("Sound", nan), [] { return P::Sound(); }, 1},
        {"priceBarn", Float("priceBarn", -50), [] { return P::GetPrice("Barn", 150); }, 0},
        {"Gold", Text("Gold", "-50"), [] { return P::Gold(); }, 0},
        {"Gem", Text("Gem", "-1e300"), [] { return P::Gem(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.store();
        // The rows share one store and their keys pile up, so the reads are checked against this
        // snapshot and not against a single key.
        const auto stored = store.Keys();
        logLines.clear();
        EXPECT_EQ(c.read(), c.expected);
        // The second read must give the same value without a second log line.
        EXPECT_EQ(c.read(), c.expected);
        ASSERT_EQ(logLines.size(), 1u) << "one line per impossible value";
        EXPECT_NE(logLines[0].find(c.key), std::string::npos) << logLines[0];
        EXPECT_EQ(store.Keys(), stored) << "a read must not write";
    }
    // The bounds themselves count as sound, so none of these reads may change a value or log it.
    logLines.clear();
    // Sound values at the edges of their ranges read as they are.
    store.SetInt("CountPlayGame", INT_MAX);
    store.SetFloat("Music", 0);
    store.SetText("Gold", MoneyText(DBL_MAX));
    EXPECT_EQ(P::CountPlayGame(), INT_MAX);
    EXPECT_EQ(P::Music(), 0);
    EXPECT_EQ(P::Gold(), DBL_MAX);
    EXPECT_TRUE(logLines.empty());
}

// Rounded to fifteen digits, DBL_MAX (about 1.7976931348623157e308) becomes 1.79769313486232e308,
// which no longer fits a double. A plain conversion would overflow, yet the amount has to survive
// saving, whereas a text such as "1e999" is still refused.
TEST_F(PlayerPrefSaveTest, TheLargestAmountsReadBack) {
    for (double amount : {DBL_MAX, std::nextafter(DBL_MAX, 0.0), 1.7976931348623e308, -DBL_MAX}) {
        const std::string text = MoneyText(amount);
        // Stops the test here on failure, because the next line dereferences the optional.
        ASSERT_TRUE(ParseMoneyText(text)) << text;
        // The ratio is compared because an absolute tolerance means nothing at 1e308. Fifteen
        // digits cost at most about 3e-15 of the value here, well inside 1e-14.
        EXPECT_NEAR(*ParseMoneyText(text) / amount, 1.0, 1e-14) << text;
    }
    PlayerPrefSave::SetGold(DBL_MAX);
    EXPECT_EQ(PlayerPrefSave::Gold(), DBL_MAX);
    EXPECT_TRUE(logLines.empty());
}

// A simple row matches only the whole key; a composite row matches its prefix followed by at least
// something more. That is why "Gold2" and a bare "price" both find nothing.
TEST(SavedKeys, EveryKeyFindsItsRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"CountPlayGame", "CountPlayGame"},
        {"CountMission4", "CountMission"},
        {"TimeCooldown10-2.5", "TimeCooldown"},
        {"statusProduct12.5-30", "statusProduct"},
        {"priceHenHouse", "price"},
        {"AdsDeco0number11", "AdsDeco"},
        {"Gold", "Gold"},
        {"Gold2", nullptr},  // simple keys match whole
        {"price", nullptr},  // a prefix alone is no key
        {"Unknown", nullptr},
    };
    for (const auto& [key, row] : cases) {
        // A missing row is turned into the word "none" so that both sides compare as text, and a
        // failure prints something readable in place of a null pointer.
        const SavedKey* found = FindSavedKey(key);
        EXPECT_EQ(found ? found->name : std::string_view("none"), row ? row : "none") << key;
    }
    // One row per name; numbers have a range holding their default.
    std::set<std::string_view> names;
    for (const SavedKey& row : SavedKeys()) {
        // insert reports false for a name already in the set, which catches a row entered twice.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Composite rows are skipped, and so are plain texts, for which no numeric range applies.
        // Money is kept as text but is still a number, so it stays in.
        if (!row.composite && (row.kind != tb::ValueKind::Text || row.money)) {
            // A default outside its own range would be altered here, and a new game would then
            // start from an impossible value.
            EXPECT_EQ(SoundValue(row, row.defaultValue, -12345), row.defaultValue) << row.name;
        }
    }
}

// Unlike the other getters, this one writes: the first call stores the origin it is given and
// later calls ignore the argument, so 999 still yields 150. Once a save holds a price, a changed
// origin no longer reaches it; only SavePrice does.
TEST_F(PlayerPrefSaveTest, GetPriceStoresTheOriginOnlyOnce) {
    EXPECT_EQ(PlayerPrefSave::GetPrice("HenHouse", 150), 150);
    EXPECT_EQ(store.GetFloat("priceHenHouse"), 150);
    EXPECT_EQ(PlayerPrefSave::GetPrice("HenHouse", 999), 150);
    PlayerPrefSave::SavePrice("HenHouse", 100);
    EXPECT_EQ(PlayerPrefSave::GetPrice("HenHouse", 150), 100);
}

// SetCountMission adds despite its name: two calls with 1 give 2. Passing a new total instead of
// an increase would count the old amount twice.
TEST_F(PlayerPrefSaveTest, AdditiveOperationsAddToWhatIsStored) {
    PlayerPrefSave::SetCountMission(4, 1);
    PlayerPrefSave::SetCountMission(4, 1);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(4), 2);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(3), 0);

    PlayerPrefSave::ChangeTotalProduct(0, 5);
    PlayerPrefSave::ChangeTotalProduct(0, -7);  // no lower bound here: callers check first
    // The raw store shows 0 + 5 - 7 = -2, while the getter below lifts it to 0. A later change
    // therefore starts from a different number than the one the player sees.
    EXPECT_EQ(store.GetInt("TotalProduct0"), -2);
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(0), 0) << "an impossible stock reads as none";
    ASSERT_EQ(logLines.size(), 1u);
    logLines.clear();

    // No amount is passed, as each call adds one. The order of the two numbers matters: (1, 2) and
    // (2, 1) are separate keys.
    PlayerPrefSave::SaveAdsDeco(1, 2);
    PlayerPrefSave::SaveAdsDeco(1, 2);
    EXPECT_EQ(PlayerPrefSave::GetAdsDeco(1, 2), 2);
    EXPECT_EQ(PlayerPrefSave::GetAdsDeco(2, 1), 0);

    // One more than the largest int32 would be undefined behaviour in signed arithmetic, so the
    // sum has to stop at 2147483647.
    store.SetInt("TotalProduct1", std::numeric_limits<int32_t>::max());
    PlayerPrefSave::ChangeTotalProduct(1, 1);
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(1), std::numeric_limits<int32_t>::max())
        << "saturates, no overflow";
}

// The stored number is never looked at: 0 still means unlocked or owned. Writing 0 therefore
// cannot lock an item again; only the absence of the key means locked.
TEST_F(PlayerPrefSaveTest, UnlockAndOwnershipTestPresenceOnly) {
    store.SetInt("UnlockItemBarn", 0);
    store.SetInt("OwnDeco0number0", 0);
    EXPECT_TRUE(PlayerPrefSave::CheckUnlockItem("Barn"));
    EXPECT_TRUE(PlayerPrefSave::CheckOwnDeco(0, 0));
    // "Bar" is the beginning of the stored "Barn", so this rules out a match by prefix.
    EXPECT_FALSE(PlayerPrefSave::CheckUnlockItem("Bar"));
    EXPECT_FALSE(PlayerPrefSave::CheckOwnDeco(0, 1));
    EXPECT_FALSE(PlayerPrefSave::CheckOwnDeco(1, 0));
}

// The name and the ad count must be on disk at once, so their setters flush themselves. Every
// other write tested here relies on a later commit.
TEST_F(PlayerPrefSaveTest, ServiceKeysForceAFlush) {
    // Counted from here, so that flushes made while the fixture was set up do not matter.
    const int before = store.flushCount();
    PlayerPrefSave::SetUsername("Qw12Er34");
    EXPECT_EQ(store.flushCount(), before + 1);
    PlayerPrefSave::SetAllAdCount(PlayerPrefSave::AllAdCount() + 1);
    EXPECT_EQ(store.flushCount(), before + 2);
    PlayerPrefSave::SetGold(5);
    EXPECT_EQ(store.flushCount(), before + 2) << "ordinary keys wait for the frame's commit";
}

// Covers calls made when no store is current: readers must work without one, and GetPrice must
// hand back the given origin although it cannot keep it.
TEST_F(PlayerPrefSaveTest, WithoutAStoreReadsGiveDefaultsAndWritesAreDroppedAndLogged) {
    tb::KeyValueStore::SetCurrent(nullptr);
    EXPECT_EQ(PlayerPrefSave::Gold(), 400);
    EXPECT_EQ(PlayerPrefSave::GetDecoCurrent(0), -1);
    EXPECT_EQ(PlayerPrefSave::GetPrice("Barn", 50), 50);
    EXPECT_FALSE(PlayerPrefSave::CheckUnlockItem("Barn"));
    // GetPrice above also tries to store its origin and may have logged that, so the log is
    // emptied to count just the two writes that follow.
    logLines.clear();
    PlayerPrefSave::SetGold(1);
    PlayerPrefSave::UnlockItem("Barn");
    EXPECT_EQ(logLines.size(), 2u);
    // The fixture's store still exists but is no longer current, so nothing may reach it.
    EXPECT_TRUE(store.Keys().empty());
}

// An empty text means no moment was saved yet and stays silent, while a text in another form also
// gives none but is logged. Callers get the same empty result for both.
TEST_F(PlayerPrefSaveTest, DateTimeTextsReadAsMomentsOrNone) {
    // Seconds since 1970 in UTC, then the offset in seconds: the instant is 04:02:52 UTC, shown as
    // 05:02:52 with one hour added.
    clock.Set({1797998572, 3600});
    EXPECT_EQ(PlayerPrefSave::NowText(), "2026-12-23T05:02:52+01:00");
    EXPECT_EQ(PlayerPrefSave::ReadDateTime("2026-12-23T05:02:52+01:00"), (tb::DateTime{1797998572, 3600}));
    EXPECT_FALSE(PlayerPrefSave::ReadDateTime(""));
    EXPECT_TRUE(logLines.empty()) << "an empty text is normal";
    EXPECT_FALSE(PlayerPrefSave::ReadDateTime("23/12/2026 05:02:52"));
    EXPECT_EQ(logLines.size(), 1u);
}

// The switch to exponent form lies between 999999999999999, which has fifteen digits, and 1e15,
// which has sixteen. Negative zero loses its sign, so the same amount never has two texts.
TEST(MoneyText, GeneralFormatWithFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {400, "400"},
        {10, "10"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1234.5, "1234.5"},
        {-5000, "-5000"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {2.5e20, "2.5e+20"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(MoneyText(value), text);
        // Compared with the number the text spells, not with the original value, because rounding
        // may lose digits: 0.333333333333333 is not exactly 1.0 / 3.
        EXPECT_EQ(ParseMoneyText(text), value == 0 ? 0.0 : std::stod(text)) << text;
    }
}

// Many of these would pass a C conversion such as strtod, which skips leading spaces, takes a plus
// sign, hex, "nan" and "inf", and stops quietly at trailing characters. A plus is allowed only in
// the exponent, since MoneyText itself writes "1e+15".
TEST(MoneyText, ParseRejectsAnythingButAWholeFiniteNumber) {
    for (const char* bad : {"", " 5", "5 ", "5x", "1,5", "nan", "NaN", "inf", "-inf", "infinity", "1e999",
                            "0x10", "+5", "--5", "."})
        EXPECT_FALSE(ParseMoneyText(bad)) << '"' << bad << '"';
    EXPECT_EQ(ParseMoneyText("-2.5"), -2.5);
    EXPECT_EQ(ParseMoneyText("1e+15"), 1e15);
}

// A text that is neither word gives no value instead of false, so the caller can tell damage from
// a stored "False". Nothing is trimmed, hence "True " is refused as well.
TEST(BoolText, WritesTitleCaseReadsAnyCase) {
    EXPECT_EQ(BoolText(true), "True");
    EXPECT_EQ(BoolText(false), "False");
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"True", true},        {"true", true},          {"TRUE", true},     {"False", false},
        {"false", false},      {"fAlSe", false},        {"", std::nullopt}, {"1", std::nullopt},
        {"yes", std::nullopt}, {"True ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseBoolText(text), expected) << '"' << text << '"';
}

// Two kinds of failure are kept apart: an empty text gives no value, whereas an unknown name gives
// none, a real status that replaces the old one. Case counts, so "Gieohat" is unknown.
TEST(StatusText, WritesDeclaredNamesAndReadsThemCaseSensitively) {
    EXPECT_EQ(StatusText(StatusPlayer::gieohat, kStatusPlayerNames), "gieohat");
    const std::pair<const char*, std::optional<StatusPlayer>> cases[] = {
        {"gieohat", StatusPlayer::gieohat},
        {"tuoinuoc", StatusPlayer::tuoinuoc},
        {"", std::nullopt},               // keep the built-in status
        {"Gieohat", StatusPlayer::none},  // unknown names read as value 0
        {"bogus", StatusPlayer::none},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseStatusText<StatusPlayer>(text, kStatusPlayerNames), expected) << '"' << text << '"';
}

// Each number is written with the fewest digits that identify the float: 1234.567f gives
// "1234.567", where its value as a double would start 1234.56701. The texts are joined with no
// separator, so 0.1 and 100 become "0.1100". Any change to this form would leave what is saved
// under the old keys unread.
TEST(PositionKey, BaseKeyThenXThenZ) {
    const std::tuple<float, float, const char*> cases[] = {
        {10, -2.5f, "statusField10-2.5"},
        {12.5f, -3, "statusField12.5-3"},
        {0.1f, 100, "statusField0.1100"},
        {-0.0f, 0, "statusField00"},  // -0 and 0 share keys
        {1234.567f, -0.25f, "statusField1234.567-0.25"},
        {-123.4567f, 7.000001f, "statusField-123.45677.000001"},
    };
    for (const auto& [x, z, key] : cases) EXPECT_EQ(PositionKey("statusField", x, z), key);
}

}  // namespace
