// The contract every save store keeps, run against each implementation.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>

#include "LogCapture.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "support/TempDir.h"

namespace {

// Runs one set of test bodies against an in-memory store and an SQLite store, both reached only
// through the KeyValueStore interface. A maker type builds each store, and the typed fixture holds
// a fresh maker and store for every test, so no test sees keys written by another. Most bodies
// write values, read them back while the frame is still open, then call CommitFrame and read
// again, because both states have to give the same answers. The last test needs no store and
// checks the names of the value kinds.
struct MemoryMaker {
    std::unique_ptr<tb::KeyValueStore> Make() { return std::make_unique<tb::MemoryStore>(); }
};

struct SqliteMaker {
    test::TempDir dir;
    std::unique_ptr<tb::KeyValueStore> Make() {
        std::string error;
        auto store = tb::SqliteStore::Open(dir.File("save.db"), error);
        // EXPECT rather than ASSERT, because the ASSERT macros return void and cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(store) << error;
        return store;
    }
};

template <typename Maker>
class StoreContract : public ::testing::Test {
protected:
    // Must stay declared before store: the initializer of store calls maker.Make(), and reverse
    // destruction closes the store before the maker and its directory go away.
    Maker maker;
    std::unique_ptr<tb::KeyValueStore> store = maker.Make();
};

using Implementations = ::testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(StoreContract, Implementations);

TYPED_TEST(StoreContract, AbsentKeyReadsNothingForEveryKind) {
    // The this-> is required because the fixture is a dependent base class in a typed test.
    auto& s = *this->store;
    test::LogCapture log;
    // Without a fallback the getters return an empty result, which keeps an absent key distinct
    // from a stored 0 or empty text.
    EXPECT_FALSE(s.GetInt("Gold"));
    EXPECT_FALSE(s.GetFloat("Gold"));
    EXPECT_FALSE(s.GetText("Gold"));
    EXPECT_FALSE(s.KindOf("Gold"));
    EXPECT_FALSE(s.HasKey("Gold"));
    EXPECT_EQ(s.GetInt("Gold", 7), 7);
    EXPECT_EQ(s.GetText("Gold", "400"), "400");
    EXPECT_TRUE(log.lines.empty()) << "an absent key is normal and must not be logged";
}

TYPED_TEST(StoreContract, ValuesRoundTripExactly) {
    auto& s = *this->store;
    const int32_t ints[] = {0, 1, -1, INT32_MIN, INT32_MAX};
    // 0.1f has no exact binary form and FLT_TRUE_MIN is subnormal, so a store that rounds or
    // flushes small values fails here.
    const float floats[] = {0.0f, -0.0f, 0.5f, -3.25f, 0.1f, 1e-30f, FLT_MAX, FLT_TRUE_MIN};
    // "400" must stay text although it looks like a number, and the explicit length 10 keeps the
    // characters after the embedded nul.
    const std::string texts[] = {"",
                                 "400",
                                 "Vàng 金币",
                                 std::string("nul\0inside", 10),
                                 "'); DROP TABLE kv; --",
                                 std::string(100000, 'x')};
    for (int round = 0; round < 2; ++round) {  // before and after the frame is committed
        for (size_t i = 0; i < std::size(ints); ++i) {
            const std::string key = "int" + std::to_string(i);
            // Only round 0 writes, so round 1 can succeed only with values that survived
            // CommitFrame.
            if (round == 0) s.SetInt(key, ints[i]);
            EXPECT_EQ(s.GetInt(key), ints[i]) << key;
            EXPECT_EQ(s.KindOf(key), tb::ValueKind::Int);
        }
        for (size_t i = 0; i < std::size(floats); ++i) {
            const std::string key = "float" + std::to_string(i);
            if (round == 0) s.SetFloat(key, floats[i]);
            auto v = s.GetFloat(key);
            ASSERT_TRUE(v) << key;
            // -0.0f == 0.0f is true, so the comparison below cannot notice a lost sign.
            EXPECT_EQ(std::signbit(*v), std::signbit(floats[i])) << key;
            EXPECT_EQ(*v, floats[i]) << key;
        }
        for (size_t i = 0; i < std::size(texts); ++i) {
            const std::string key = "text" + std::to_string(i);
            if (round == 0) s.SetText(key, texts[i]);
            EXPECT_EQ(s.GetText(key), texts[i]) << key;
            EXPECT_EQ(s.KindOf(key), tb::ValueKind::Text);
        }
        s.CommitFrame();
    }
}

TYPED_TEST(StoreContract, KeysAreTakenLiterally) {
    auto& s = *this->store;
    const std::string keys[] = {"",         " ",           "a'b", "a\"b", "x%", "x_", "statusField10-2.5",
                                "Kho 仓库", "k' OR '1'='1"};
    // Each key stores its own index, so two keys that were merged show up as a wrong number: if ""
    // and " " were one key, "" would read 1 instead of 0.
    for (size_t i = 0; i < std::size(keys); ++i) s.SetInt(keys[i], int(i));
    s.CommitFrame();
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(s.GetInt(keys[i]), int(i)) << "key '" << keys[i] << "'";
    // "x" was never written; it would be found only if "x%" were treated as a pattern.
    EXPECT_FALSE(s.HasKey("x"));
    EXPECT_EQ(s.Keys().size(), std::size(keys));
}

TYPED_TEST(StoreContract, WriteOfAnotherKindReplacesAndWrongKindReadLogsOnce) {
    auto& s = *this->store;
    s.SetInt("Gold", 5);
    s.SetText("Gold", "400");
    s.CommitFrame();
    EXPECT_EQ(s.KindOf("Gold"), tb::ValueKind::Text);

    // Capture starts after the writes, so the counts below cover the reads alone.
    test::LogCapture log;
    EXPECT_FALSE(s.GetInt("Gold"));
    // ASSERT, because lines[0] is indexed next.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Gold"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("text"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("int"), std::string::npos) << log.lines[0];
    // A wrong kind yields the fallback just as an absent key does, but each such read adds its own
    // log line, hence two in total.
    EXPECT_EQ(s.GetFloat("Gold", 1.5f), 1.5f);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(s.GetText("Gold"), "400") << "a wrong-kind read must not change the value";
}

TYPED_TEST(StoreContract, KeysAreSortedAndUnique) {
    auto& s = *this->store;
    s.SetInt("b", 1);
    s.SetInt("a", 1);
    s.CommitFrame();
    // Now "a" and "b" are committed while "c" and the new "a" belong to the open frame, so Keys
    // has to merge both sets without listing "a" twice.
    s.SetText("c", "x");
    s.SetFloat("a", 2);  // rewritten in a later frame, still listed once
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"a", "b", "c"}));
    s.Flush();
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ValueKindNames, RoundTripAndRejectOthers) {
    for (tb::ValueKind k : {tb::ValueKind::Int, tb::ValueKind::Float, tb::ValueKind::Text}) {
        tb::ValueKind parsed{};
        ASSERT_TRUE(tb::ParseValueKind(tb::ValueKindName(k), parsed));
        EXPECT_EQ(parsed, k);
    }
    // Starts as Float so that the check after the loop shows that failed parses leave the output
    // untouched.
    tb::ValueKind out = tb::ValueKind::Float;
    for (const char* bad : {"", "Int", "integer", "text "}) EXPECT_FALSE(tb::ParseValueKind(bad, out)) << bad;
    EXPECT_EQ(out, tb::ValueKind::Float);
}

}  // namespace
