// The SQLite save on disk: persistence, refusal of files that are not ours
// (left byte-for-byte as found), one game per save, whole frames after a
// kill, and writes that survive a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "LogCapture.h"
#include "platform/store/SqliteStore.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// ASSERT macros cannot be used in a function that returns a value, so a failed open is recorded
// here and a null pointer returned. Callers that go on to use the store assert on it first.
std::unique_ptr<tb::SqliteStore> OpenOrFail(const fs::path& file) {
    std::string error;
    auto store = tb::SqliteStore::Open(file, error);
    EXPECT_TRUE(store) << error;
    EXPECT_TRUE(error.empty());
    return store;
}

// A file that cannot be opened reads as an empty string, so callers that need real content must
// check for that.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // Writing an empty string still creates the file, with length zero.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Builds a database with plain SQLite, as another program would.
void MakeDatabase(const fs::path& file, const char* sql) {
    // Opening creates a missing file and otherwise uses the existing one, so the same helper both
    // builds databases and alters finished saves.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A real save of several pages, closed, then changed with plain SQLite.
void MakeSave(const fs::path& file, const char* thenSql = nullptr) {
    {
        // The inner block matters: the store has to commit its open frame and let go of the file
        // before plain SQLite, or a caller that cuts the file short, touches it. 300 rows of more
        // than 50 bytes each come to over 15 KB, several pages of 4096 bytes.
        std::string error;
        auto store = tb::SqliteStore::Open(file, error);
        ASSERT_TRUE(store) << error;
        for (int i = 0; i < 300; ++i) store->SetText("TotalProduct" + std::to_string(i), std::string(40, 'x'));
    }
    if (thenSql) MakeDatabase(file, thenSql);
}

TEST(SqliteStore, ValuesSurviveReopenAndTheDestructorCommitsTheLastFrame) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "deep" / "er" / "save.db";  // folders made on demand
    {
        // The store must be gone before the file is opened again, both to release the save and
        // because its destructor writes the last frame.
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        store->SetText("Gold", "1234.5");
        store->SetInt("LevelCurrent", 7);
        store->CommitFrame();
        store->SetFloat("Music", 0.5f);  // left in the open frame
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetText("Gold"), "1234.5");
    EXPECT_EQ(store->GetInt("LevelCurrent"), 7);
    EXPECT_EQ(store->GetFloat("Music"), 0.5f);
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"Gold", "LevelCurrent", "Music"}));
}

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reasonPart;  // expected in the message
};

// Test names show the case's name, not the bytes of the case.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// One run per BadFile: the recipe makes the file, and the test body checks the refusal, which is
// the same for all of them apart from the reason.
class SqliteStoreRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(SqliteStoreRefuses, NamesTheFileAndLeavesItUntouched) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    GetParam().make(file);
    const std::string before = ReadBytes(file);
    // A recipe that fails partway returns only from its own function and the test carries on. An
    // empty file would then be accepted as a new save, so that is caught here.
    ASSERT_FALSE(before.empty());

    std::string error;
    auto store = tb::SqliteStore::Open(file, error);
    EXPECT_FALSE(store);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reasonPart), std::string::npos) << error;
    EXPECT_NE(error.find("left untouched"), std::string::npos) << error;
    // Comparing bytes also catches harmless-looking changes, such as SQLite rewriting its header
    // or rolling something back while it looks.
    EXPECT_EQ(ReadBytes(file), before) << "a refused save must not be changed";
    // SQLite may put -wal, -shm or -journal files next to a database, and a lock might be a file
    // as well. A refusal has to leave none of them.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "save.db") << "left beside the refused save";

    // Refusal does not keep the save locked: once it is mended, it opens.
    fs::remove(file);
    // Opens the same path in the same process, so a lock still held by the refused attempt would
    // show up here as "already open".
    EXPECT_TRUE(OpenOrFail(file));
}

// The expected reasons differ on purpose: a player with a save from a newer version needs other
// advice than one with a damaged file. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, SqliteStoreRefuses,
    ::testing::Values(
        BadFile{"RandomBytes",
                [](const fs::path& f) {
                    // The standard fixes the output of this generator for a given seed, so every
                    // run tests the same bytes.
                    std::mt19937 rng(7);
                    std::string bytes(8192, '\0');
                    for (char& c : bytes) c = char(rng());
                    WriteBytes(f, bytes);
                },
                "damaged"},
        BadFile{"Text", [](const fs::path& f) { WriteBytes(f, "Gold=400\nGem=10\n"); }, "damaged"},
        BadFile{"TruncatedSave",
                [](const fs::path& f) {
                    {
                        // Ten times the rows of MakeSave, so that halving the file takes away many
                        // pages and not just the last few.
                        std::string error;
                        auto store = tb::SqliteStore::Open(f, error);
                        ASSERT_TRUE(store) << error;
                        for (int i = 0; i < 3000; ++i)
                            store->SetText("TotalProduct" + std::to_string(i),
                                           std::string(40, char('a' + i % 26)));
                    }
                    // The size is taken after the store has closed, when the data sits in the main
                    // file and no longer in the WAL.
                    fs::resize_file(f, fs::file_size(f) / 2);
                },
                "damaged"},
        BadFile{"CutShortByAByte",
                [](const fs::path& f) {
                    MakeSave(f);
                    // One byte less leaves a length that is not a whole number of pages.
                    fs::resize_file(f, fs::file_size(f) - 1);
                },
                "cut short"},
        BadFile{"CutShortByAPage",
                [](const fs::path& f) {
                    MakeSave(f);
                    // A whole page less leaves a length that looks regular. The loss shows only
                    // against the page count that SQLite keeps in the file's header.
                    fs::resize_file(f, fs::file_size(f) - 4096);
                },
                "cut short"},
        BadFile{"ForeignUserVersion", [](const fs::path& f) { MakeSave(f, "PRAGMA user_version=4242;"); },
                "unknown save format"},
        BadFile{"NegativeUserVersion", [](const fs::path& f) { MakeSave(f, "PRAGMA user_version=-1;"); },
                "unknown save format"},
        BadFile{"ZeroUserVersionWithData", [](const fs::path& f) { MakeSave(f, "PRAGMA user_version=0;"); },
                "unknown save format"},
        BadFile{"UserVersionWithoutData", [](const fs::path& f) { MakeDatabase(f, "PRAGMA user_version=1;"); },
                "without any data"},
        BadFile{"KvOfAnotherShape",
                [](const fs::path& f) {
                    // The table has the right name but other columns. user_version is still at its
                    // default of 0, as in ZeroUserVersionWithData, yet the message differs, so the
                    // columns are judged as well as the version.
                    MakeDatabase(
                        f, "CREATE TABLE kv(name TEXT, amount REAL); INSERT INTO kv VALUES('Gold', 5);");
                },
                "another shape"},
        BadFile{"AnotherProgramsDatabase",
                [](const fs::path& f) {
                    // There is no kv table at all, so the file is taken for somebody else's and
                    // not for a broken save.
                    MakeDatabase(f,
                                 "CREATE TABLE photos(id INTEGER PRIMARY KEY, data BLOB);"
                                 "INSERT INTO photos(data) VALUES(x'00ff');");
                },
                "another program"},
        BadFile{"NewerSaveFormat",
                [](const fs::path& f) {
                    // The layout is a proper one and only the version is ahead. 9 is reported as
                    // newer, while 4242 above is reported as unknown.
                    MakeDatabase(
                        f,
                        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                        "WITHOUT ROWID; PRAGMA user_version=9;");
                },
                "newer version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, AnEmptyFileBecomesASave) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    // SQLite itself treats a zero-length file as a new database. There is no data in it to
    // protect, so the store takes it over instead of refusing it.
    WriteBytes(file, "");
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->SetInt("CountPlayGame", 1);
}

TEST(SqliteStore, ASecondGameOnTheSameSaveIsRefusedUntilTheFirstCloses) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    auto first = OpenOrFail(file);
    ASSERT_TRUE(first);
    first->SetInt("Gold", 1);
    first->CommitFrame();

    std::string error;
    // Both openers live in one process here. POSIX record locks do not conflict within a process,
    // and closing any descriptor of the file drops them, so such locks alone would neither stop
    // this second opener nor survive its retreat.
    EXPECT_FALSE(tb::SqliteStore::Open(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
    EXPECT_EQ(first->GetInt("Gold"), 1) << "the refused opener must not disturb the running game";

    // Closing the first store is all it takes to free the save; nothing has to be cleaned up by
    // hand.
    first.reset();
    EXPECT_TRUE(OpenOrFail(file));
}

// The same file reached by another path is the same save: the second game
// hears that it is open, not that it is damaged, and the first is unharmed.
TEST(SqliteStore, TheSameFileThroughAnotherPathIsAlreadyOpen) {
    // Each function takes the save and its folder, sets up a second route to the same file and
    // returns that route. They run after the first store has created the save, since a hard link
    // needs an existing file.
    const std::pair<const char*, std::function<fs::path(const fs::path& save, const fs::path& dir)>> paths[] = {
        {"symbolic link",
         [](const fs::path& save, const fs::path& dir) {
             fs::create_symlink(save, dir / "link.db");
             return dir / "link.db";
         }},
        {"hard link",
         [](const fs::path& save, const fs::path& dir) {
             fs::create_hard_link(save, dir / "hard.db");
             return dir / "hard.db";
         }},
        {"dot-dot segments",
         [](const fs::path& save, const fs::path& dir) {
             // The folder has to exist, because the system resolves "sub" before it steps back out
             // through the dot-dot.
             fs::create_directory(dir / "sub");
             return dir / "sub" / ".." / save.filename();
         }},
    };
    for (const auto& [name, makePath] : paths) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const fs::path file = dir.File("save.db");
        auto first = OpenOrFail(file);
        ASSERT_TRUE(first);
        first->SetText("Gold", "1234");
        first->CommitFrame();
        const fs::path other = makePath(file, dir.Path());

        std::string error;
        EXPECT_FALSE(tb::SqliteStore::Open(other, error));
        EXPECT_NE(error.find("already open"), std::string::npos) << error;
        // SQLite names the WAL after the path it was given, so an opener coming through hard.db
        // would look for hard.db-wal and miss the frames in save.db-wal. The store therefore has
        // to notice that the file is in use before it judges the contents.
        EXPECT_EQ(error.find("damaged"), std::string::npos) << error;
        first->SetText("Gold", "1235");
        first->CommitFrame();
        EXPECT_EQ(first->GetText("Gold"), "1235") << "the running game must keep working";

        // Once the first store has closed, its frames are in the main file, so the other name sees
        // the latest value too.
        first.reset();
        auto again = OpenOrFail(other);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetText("Gold"), "1235");
    }
}

// Another process, hard link: the lock is on the file, not on its name.
TEST(SqliteStore, AGameInAnotherProcessIsRefusedThroughAHardLink) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    // The child sends one byte through this pipe once it holds the save, so the parent does not
    // have to guess with a sleep.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through _exit or a kill. Returning would run the rest of the test and
    // its cleanup a second time, including the removal of the folder the parent is using.
    if (pid == 0) {
        close(ready[0]);
        std::string error;
        auto first = tb::SqliteStore::Open(file, error);
        if (!first) _exit(2);
        if (write(ready[1], "x", 1) != 1) _exit(3);
        // Keeps the store, and with it the lock, alive until the parent kills the process. pause
        // returns after a handled signal, hence the loop.
        for (;;) pause();
    }
    // Declared after the folder and so destroyed before it: the child is dead before its files go,
    // even when an assertion leaves the test early.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{pid};
    // The parent's copy of the write end has to go. While it is open, the read below would block
    // forever if the child died without writing; now it returns 0 and the assertion fails.
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the first game never opened the save";
    close(ready[0]);
    // Linked only now, so the second name did not exist when the child took its lock.
    fs::create_hard_link(file, dir.File("hard.db"));

    std::string error;
    EXPECT_FALSE(tb::SqliteStore::Open(dir.File("hard.db"), error));
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

// Rows another program (or a damaged disk) left in a shape the game never
// writes: each reads as absent, for every kind and KindOf alike, with one
// log line however often it is read, and a write mends it.
TEST(SqliteStore, RowsThatDoNotFitTheirKindReadAsAbsent) {
    // Each pair is a key and the rest of its row in SQL: the kind (0 integer, 1 float, 2 text),
    // then the value. 1099511627776 is 2^40, far outside 32 bits, and 1e300 is beyond the largest
    // float, about 3.4e38.
    const std::pair<const char*, const char*> rows[] = {
        {"IntHoldingText", "0, 'abc'"},
        {"IntHoldingReal", "0, 2.5"},
        {"IntBeyond32Bits", "0, 1099511627776"},
        {"IntHoldingNull", "0, NULL"},
        {"FloatHoldingText", "1, '2.5'"},
        {"FloatBeyondSinglePrecision", "1, 1e300"},
        {"TextHoldingInteger", "2, 5"},
        {"TextHoldingBlob", "2, x'00ff'"},
        {"TextOfInvalidUtf8", "2, CAST(x'41c328ff' AS TEXT)"},
        {"TextOfASurrogate", "2, CAST(x'eda080' AS TEXT)"},
        {"UnknownKind", "7, 1"},
    };
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    { ASSERT_TRUE(OpenOrFail(file)); }
    // The first entry becomes INSERT INTO kv VALUES('IntHoldingText', 0, 'abc'); the table is
    // there already because the line above opened and closed an empty save.
    std::string sql;
    for (const auto& [key, values] : rows)
        sql += std::string("INSERT INTO kv VALUES('") + key + "', " + values + ");";
    MakeDatabase(file, sql.c_str());

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    for (const auto& [key, values] : rows) {
        SCOPED_TRACE(key);
        // A fresh capture for each key, so the count below belongs to this row alone. It keeps
        // lines of level Warn and above.
        test::LogCapture log;
        // Five reads in each of two rounds, with a commit in between: ten reads over two frames
        // must give one line, so the store has to remember which keys it has reported.
        for (int read = 0; read < 2; ++read) {
            EXPECT_FALSE(store->KindOf(key));
            EXPECT_FALSE(store->HasKey(key));
            EXPECT_FALSE(store->GetInt(key));
            EXPECT_FALSE(store->GetFloat(key));
            EXPECT_FALSE(store->GetText(key));
            store->CommitFrame();
        }
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(key), std::string::npos) << log.lines[0];
        // The write replaces the kind together with the value, so a row that claimed to be text or
        // of kind 7 becomes a plain integer.
        store->SetInt(key, 3);
        store->CommitFrame();
        EXPECT_EQ(store->GetInt(key), 3);
    }
    // Valid UTF-8 beyond ASCII, and NUL bytes, are texts like any other.
    static const char kName[] = "Vàng 金币 \xF0\x9F\x8C\xBE\0!";
    // The length is passed explicitly because the text contains a NUL: built from the pointer
    // alone, the string would end there and lose the "!". The minus one drops only the closing
    // terminator.
    const std::string name(kName, sizeof kName - 1);
    store->SetText("Name", name);
    store->CommitFrame();
    EXPECT_EQ(store->GetText("Name"), name);
}

// The game's connection never checkpoints; the worker keeps the WAL short
// without any Flush(), given the pauses between frames a game has.
TEST(SqliteStore, TheWalStaysShortWithoutFlushing) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    uintmax_t longest = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        // 600 pauses of 4 ms give the worker about 2.4 s in all. Without them the frames would
        // follow each other so closely that it might find no gap to checkpoint in.
        if (frame % 5 == 0) usleep(4000);
        // Each frame writes the next 20 of 2000 keys, starting over every 100 frames. The writes
        // are thus spread over many pages, and each commit adds new ones to the WAL.
        for (int k = 0; k < 20; ++k)
            store->SetText("statusField" + std::to_string((frame * 20 + k) % 2000), std::to_string(frame));
        store->CommitFrame();
        // With an error code file_size does not throw but returns the largest uintmax_t, so a
        // missing WAL would break the limit below as well.
        std::error_code ec;
        longest = std::max(longest, fs::file_size(file.string() + "-wal", ec));
    }
    // Unchecked, these frames make a WAL of tens of megabytes.
    EXPECT_LT(longest, uintmax_t(8) << 20) << "the WAL was never checkpointed";
    store.reset();
    EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "a closed save leaves no WAL";
    auto reopened = OpenOrFail(file);
    ASSERT_TRUE(reopened);
    // Key 1999 is written when k is 19 and the frame number ends in 99, for the last time in frame
    // 2999.
    EXPECT_EQ(reopened->GetText("statusField1999"), "2999");
}

TEST(SqliteStore, AFolderInPlaceOfTheFileIsRefused) {
    test::TempDir dir;
    fs::create_directory(dir.File("save.db"));
    std::string error;
    EXPECT_FALSE(tb::SqliteStore::Open(dir.File("save.db"), error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// Kills the child on the way out, whatever happened in between.
struct Child {
    pid_t pid = -1;
    ~Child() {
        // The guard is vital: kill with -1 would signal every process the user may signal, and
        // with 0, which is the value inside the forked child, the whole process group.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        // Once reaped, the number may be given to another process, so it is forgotten here and the
        // destructor cannot kill a stranger.
        pid = -1;
        return status;
    }
};

TEST(SqliteStoreCrash, AKilledGameKeepsCommittedFramesAndLosesTheOpenOne) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    Child child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        close(ready[0]);
        std::string error;
        auto store = tb::SqliteStore::Open(file, error);
        if (!store) _exit(2);
        store->SetInt("a", 1);
        store->SetText("Gold", "400");
        store->CommitFrame();
        // Overwrites a committed value and adds a new key without a commit, so both kinds of
        // unfinished change are tested.
        store->SetInt("a", 2);
        store->SetInt("b", 3);
        // Sent after the uncommitted writes, so the kill is sure to find a frame open.
        if (write(ready[1], "x", 1) != 1) _exit(3);
        for (;;) pause();
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so the store's destructor, which would commit the open frame, does
    // not run.
    kill(child.pid, SIGKILL);
    child.Wait();

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetText("Gold"), "400");
    EXPECT_FALSE(store->HasKey("b"));
}

TEST(SqliteStoreCrash, AKilledGameLeavesEveryValueFromOneCommittedFrame) {
    constexpr int kKeys = 50;
    constexpr int kFramesBeforeKill = 30;
    // The delays let the kill land at different points: between frames, in the middle of one, or
    // during a commit or checkpoint. No single delay could be relied on to hit them all.
    for (int delayMicros : {0, 150, 400, 1000, 2500, 6000}) {
        SCOPED_TRACE("kill " + std::to_string(delayMicros) + " us after frame " +
                     std::to_string(kFramesBeforeKill));
        test::TempDir dir;
        const fs::path file = dir.File("save.db");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        Child child;
        child.pid = fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            close(ready[0]);
            std::string error;
            auto store = tb::SqliteStore::Open(file, error);
            if (!store) _exit(2);
            for (int frame = 1;; ++frame) {
                // Every key gets the frame's own number, so a mix of two frames shows up as
                // unequal values.
                for (int k = 0; k < kKeys; ++k) store->SetInt("key" + std::to_string(k), frame);
                store->SetText("frame", std::to_string(frame));
                store->CommitFrame();
                // The byte goes out once, after frame 30 is committed; the loop then keeps writing
                // until the kill.
                if (frame == kFramesBeforeKill && write(ready[1], "x", 1) != 1) _exit(3);
            }
        }
        close(ready[1]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the writer never got going";
        close(ready[0]);
        usleep(useconds_t(delayMicros));
        kill(child.pid, SIGKILL);
        const int status = child.Wait();
        // Tells a real kill from a child that gave up through one of its exit codes.
        ASSERT_TRUE(WIFSIGNALED(status));

        auto store = OpenOrFail(file);
        ASSERT_TRUE(store) << "the save must open after the kill";
        const auto frameText = store->GetText("frame");
        ASSERT_TRUE(frameText);
        const int frame = std::stoi(*frameText);
        // Frame 30 was committed before the byte was sent, so anything older would mean a lost
        // commit. Later frames are fine, as the child went on writing.
        EXPECT_GE(frame, kFramesBeforeKill);
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(store->GetInt("key" + std::to_string(k)), frame)
                << "key" << k << " is from another frame";
    }
}

TEST(SqliteStoreFullDisk, FailedCommitsKeepTheValuesAndTheNextCommitSavesThem) {
    test::TempDir dir;
    const fs::path file = dir.File("save.db");
    Child child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    // The size limit and the ignored signal apply to the whole process, so they are set in a
    // child, away from the other tests. SIGXFSZ would end the process by default; ignored, it lets
    // the write fail with an error instead.
    if (child.pid == 0) {
        // A file size limit stands in for a full disk: writes past it fail.
        signal(SIGXFSZ, SIG_IGN);
        // 1 MiB against a limit of 256 KiB, so this value cannot fit, whatever else is in the
        // file.
        const std::string big(1 << 20, 'g');
        {
            std::string error;
            auto store = tb::SqliteStore::Open(file, error);
            if (!store) _exit(10);
            store->SetText("Gem", "10");
            store->Flush();
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered. The hard one stays, so the process may raise the
            // limit again without special rights.
            rlimit tight = limit;
            tight.rlim_cur = 256 * 1024;
            if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(11);

            store->SetText("Gold", big);
            store->SetText("Gem", "11");
            store->CommitFrame();
            // Gem alone would have fitted, but a frame is saved whole or not at all, so both
            // values stay pending.
            if (!store->failing() || store->pendingCount() != 2) _exit(12);
            if (store->GetText("Gold") != big || store->GetText("Gem") != "11") _exit(13);  // still readable
            store->SetInt("LevelCurrent", 2);  // a later frame, while failing
            store->CommitFrame();
            // Three keys are now waiting: the two of the failed frame and the new one. Later
            // frames join the backlog and do not replace it.
            if (!store->failing() || store->pendingCount() != 3) _exit(14);

            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(15);  // space again
            // Nothing new has been set, so this commit has only the backlog to write.
            store->CommitFrame();
            if (store->failing() || store->pendingCount() != 0) _exit(16);
        }
        // The first store has closed, so these reads come from the disk and not from values kept
        // in memory.
        std::string error;
        auto store = tb::SqliteStore::Open(file, error);
        if (!store) _exit(17);
        if (store->GetText("Gold") != big || store->GetText("Gem") != "11" ||
            store->GetInt("LevelCurrent") != 2)
            _exit(18);
        _exit(0);
    }
    const int status = child.Wait();
    // Assertions made in the child would not reach the parent's results, so each step reports
    // through its own exit code. A crash has none and is caught separately.
    ASSERT_TRUE(WIFEXITED(status)) << "the writer crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed (see the child's exit codes)";
}

}  // namespace
