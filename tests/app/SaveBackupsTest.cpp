// Copies of the save: rotating backups, putting one back, and copying a save
// out and in. Nothing here may ever lose the save or the file it was given.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "app/SaveBackups.h"
#include "platform/store/SqliteStore.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// In seconds since the Unix epoch, 20812 whole days plus 43200 s, so exactly noon UTC. The offsets
// the tests add reach 999 s at most, which keeps every copy on the same UTC day.
constexpr int64_t kNoon = 1798200000;  // a fixed moment: backup names follow it

// A failed open is recorded as a test failure but doesn't end the test: an ASSERT can't be used in
// a function that returns a value. The caller then holds a null pointer.
std::unique_ptr<tb::SqliteStore> OpenSave(const fs::path& file) {
    std::string error;
    auto store = tb::SqliteStore::Open(file, error);
    EXPECT_TRUE(store) << error;
    return store;
}

// A save holding this gold and level, closed.
void MakeSave(const fs::path& file, const std::string& gold, int level) {
    auto store = OpenSave(file);
    store->SetText("Gold", gold);
    store->SetText("Gem", "7");
    store->SetInt("LevelCurrent", level);
    // SetText and SetInt leave the frame's writes open until this commit. The store then closes as
    // it goes out of scope, so the caller can open, copy or replace the file straight away.
    store->CommitFrame();
}

// Opens the file as a real save, so it also proves that a copy is usable. "?" means there is no
// Gold key, or that the file didn't open, in which case OpenSave has already failed the test.
std::string GoldOf(const fs::path& file) {
    auto store = OpenSave(file);
    return store ? store->GetText("Gold").value_or("?") : "?";
}

// Reads the raw file without going through the store, so it works on damaged saves and leaves what
// it reads unchanged. A missing file gives an empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Matches on the file name alone, so the temporary folder's own path can't cause a hit. Subfolders
// are not searched and the order is unspecified, which is why callers check the size before they
// use the first entry.
std::vector<fs::path> Named(const fs::path& folder, const std::string& part) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
    return out;
}

TEST(SaveBackupsTest, BackupsRotateKeepingTheNewestFiveInOrder) {
    test::TempDir tmp;
    const fs::path save = tmp.File("save.db");
    MakeSave(save, "100", 3);
    auto store = OpenSave(save);
    SaveBackups backups(save);
    std::string error;
    // Seven copies one minute apart, with gold 100 to 106, so each copy can be told by its gold.
    for (int i = 0; i < 7; ++i) {
        store->SetText("Gold", std::to_string(100 + i));
        store->CommitFrame();
        ASSERT_TRUE(backups.Write(*store, kNoon + 60 * i, error)) << error;
    }
    // Two in the same second: the later one counts as newer.
    store->SetText("Gold", "999");
    store->CommitFrame();
    // The same moment as the last pass of the loop (i = 6, 360 s after kNoon), so the time alone
    // can't put these two in order.
    ASSERT_TRUE(backups.Write(*store, kNoon + 60 * 6, error)) << error;

    const std::vector<SaveBackup> list = backups.List();
    ASSERT_EQ(list.size(), size_t(SaveBackups::kKeep));
    // Eight copies were written: 100 to 106, then 999. Keeping five drops 100, 101 and 102, and
    // the list runs from newest to oldest. A change to kKeep needs a change here too.
    const std::array<const char*, 5> gold = {"999", "106", "105", "104", "103"};
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(GoldOf(list[i].file), gold[i]) << list[i].file;
    EXPECT_EQ(list[1].when.size(), 19u);  // "YYYY-MM-DD HH:MM:SS"
    EXPECT_TRUE(Named(tmp.Path(), ".part").empty());
    // A copy is one file: nothing is left beside it.
    for (const SaveBackup& b : list) EXPECT_FALSE(fs::exists(b.file.string() + "-wal")) << b.file;

    // A copy is refused in the middle of a frame's writes, and the save is untouched.
    store->SetText("Gold", "1");
    // The SetText above has no CommitFrame after it, so the frame is still open when the copy is
    // asked for.
    EXPECT_FALSE(backups.Write(*store, kNoon + 999, error));
    EXPECT_NE(error.find("not committed"), std::string::npos) << error;
    EXPECT_EQ(backups.List().size(), size_t(SaveBackups::kKeep));
}

TEST(SaveBackupsTest, PlayWritesABackupEveryTenMinutes) {
    test::TempDir tmp;
    const fs::path save = tmp.File("save.db");
    MakeSave(save, "5", 1);
    auto store = OpenSave(save);
    SaveBackups backups(save);
    // The store is only lent. It is declared before the backups and so outlives them.
    backups.SetStore(store.get());
    // 90000 calls of 1/60 s make 1500 s. Copies fall due at 600 s and 1200 s, and the third, at
    // 1800 s, is not reached. Ending midway between two copies keeps rounding in the summed steps
    // from changing the count.
    for (int i = 0; i < 60 * 60 * 25; ++i) backups.Played(1.0 / 60.0);  // 25 minutes
    EXPECT_EQ(backups.written(), 2);
}

TEST(SaveBackupsTest, ARestorePutsTheBackupBackAndMovesTheSaveAsideNeverDeletingIt) {
    test::TempDir tmp;
    const fs::path save = tmp.File("save.db");
    MakeSave(save, "900", 6);
    SaveBackups backups(save);
    std::string error, message;
    {
        auto store = OpenSave(save);
        ASSERT_TRUE(backups.Write(*store, kNoon, error)) << error;
        // The copy holds 900 and the live save now holds 3, so the gold shows which of the two
        // ends up in which file.
        store->SetText("Gold", "3");
        store->CommitFrame();

        // Not while a game holds the save.
        EXPECT_EQ(backups.RestoreCommand(1, message), 1);
        EXPECT_NE(message.find("running game"), std::string::npos) << message;
    }
    EXPECT_EQ(GoldOf(save), "3");
    // Numbers start at 1 and only one copy exists, so 2 is out of range.
    EXPECT_EQ(backups.RestoreCommand(2, message), 1);
    EXPECT_NE(message.find("numbered 1 to 1"), std::string::npos) << message;

    ASSERT_EQ(backups.RestoreCommand(1, message), 0) << message;
    EXPECT_EQ(GoldOf(save), "900");
    const std::vector<fs::path> aside = Named(tmp.Path(), "save.replaced-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(GoldOf(aside[0]), "3");
    EXPECT_NE(message.find(aside[0].filename().string()), std::string::npos) << message;
    // The message describes the save that was put back, with the values MakeSave wrote, not the
    // one moved aside.
    EXPECT_NE(message.find("level 6, 900 gold, 7 gems"), std::string::npos) << message;
    EXPECT_EQ(backups.List().size(), 1u) << "the backup itself stays";
}

TEST(SaveBackupsTest, ADamagedSaveCanBeReplacedByTheNewestGoodBackup) {
    test::TempDir tmp;
    const fs::path save = tmp.File("save.db");
    MakeSave(save, "250", 4);
    SaveBackups backups(save);
    std::string error, message;
    {
        auto store = OpenSave(save);
        ASSERT_TRUE(backups.Write(*store, kNoon, error)) << error;
        ASSERT_TRUE(backups.Write(*store, kNoon + 60, error)) << error;
    }
    // The list has the newest first, so entry 0 here is number 1 on the command line.
    std::ofstream(backups.List()[0].file, std::ios::trunc) << "not a save any more";  // the newest is damaged
    std::ofstream(save, std::ios::trunc) << "the save is damaged too";

    // The argument is text to append to the suggested command, so that the player can type it as
    // shown. Number 1 is damaged, so the hint has to pass over it and offer 2.
    const std::string hint = backups.NewestGoodBackupHint(" --save " + save.string());
    EXPECT_NE(hint.find("--restore 2 --save " + save.string()), std::string::npos) << hint;
    EXPECT_NE(hint.find("level 4, 250 gold"), std::string::npos) << hint;

    // A damaged copy keeps its number: 1 is refused, and 2 still means the older copy.
    EXPECT_EQ(backups.RestoreCommand(1, message), 1);
    EXPECT_NE(message.find("cannot be used"), std::string::npos) << message;
    EXPECT_EQ(Bytes(save), "the save is damaged too");
    ASSERT_EQ(backups.RestoreCommand(2, message), 0) << message;
    EXPECT_EQ(GoldOf(save), "250");
    const std::vector<fs::path> aside = Named(tmp.Path(), "save.replaced-");
    ASSERT_EQ(aside.size(), 1u);
    // Even an unreadable save is moved aside byte for byte. It is compared raw because it can't be
    // opened as a store.
    EXPECT_EQ(Bytes(aside[0]), "the save is damaged too");
}

TEST(SaveBackupsTest, ExportAndImportCopyASaveAndRefuseWhatIsNotOne) {
    test::TempDir tmp;
    const fs::path save = tmp.File("save.db"), other = tmp.File("other.db");
    MakeSave(save, "1200", 8);
    MakeSave(other, "10", 1);
    SaveBackups mine(save), theirs(other);
    std::string message;
    const fs::path out = tmp.File("copy.db");
    ASSERT_EQ(mine.ExportCommand(out, message), 0) << message;
    EXPECT_EQ(GoldOf(out), "1200");
    EXPECT_EQ(mine.ExportCommand(out, message), 1) << "an existing file is never overwritten";

    // Refused imports change nothing and leave nothing behind.
    const fs::path text = tmp.File("notes.db"), empty = tmp.File("empty.db"), cut = tmp.File("cut.db");
    std::ofstream(text) << "shopping list: eggs, flour";
    // SQLite itself opens a file of zero bytes as a new, empty database, so a successful open is
    // not enough to tell that this is no save.
    std::ofstream(empty).close();
    const std::string whole = Bytes(out);
    // Keeps the front of a real save, so the file still begins like a database while its later
    // pages are gone.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2 + 100);
    const std::string before = Bytes(other);
    // The last two are a path that doesn't exist and a folder.
    for (const fs::path& bad : {text, empty, cut, tmp.File("missing.db"), tmp.Path()}) {
        EXPECT_EQ(theirs.ImportCommand(bad, message), 1) << bad;
        EXPECT_NE(message.find("Nothing was changed"), std::string::npos) << message;
        EXPECT_EQ(Bytes(other), before) << bad;
    }
    EXPECT_EQ(Bytes(text), "shopping list: eggs, flour") << "the file given is never changed";
    EXPECT_TRUE(Named(tmp.Path(), ".import").empty());
    EXPECT_TRUE(Named(tmp.Path(), "other.replaced-").empty());

    const std::string given = Bytes(out);
    ASSERT_EQ(theirs.ImportCommand(out, message), 0) << message;
    EXPECT_EQ(GoldOf(other), "1200");
    EXPECT_EQ(Bytes(out), given);
    const std::vector<fs::path> aside = Named(tmp.Path(), "other.replaced-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(GoldOf(aside[0]), "10");
}

// The program's own command line, as a player types it.
TEST(SaveBackupsTest, TheCommandLineListsRestoresAndOffersABackupForADamagedSave) {
    test::TempDir tmp;
    const fs::path save = tmp.File("save.db");
    MakeSave(save, "640", 5);
    {
        // Closed at the end of this block, before the program is started on the same file.
        auto store = OpenSave(save);
        SaveBackups backups(save);
        std::string error;
        ASSERT_TRUE(backups.Write(*store, kNoon, error)) << error;
    }
    // Runs the built program and returns its exit code, or -1 if it couldn't be started or didn't
    // exit normally. Error output is merged into out, and --save is added to each call so that the
    // test's own save is the one used.
    auto run = [&](const std::string& args, std::string& out) {
        const std::string command =
            std::string(TILLBROOK_BINARY_DIR) + "/bin/tillbrook " + args + " --save " + save.string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        out.clear();
        std::array<char, 512> buf;
        while (pipe && fgets(buf.data(), int(buf.size()), pipe)) out += buf.data();
        const int status = pipe ? pclose(pipe) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    EXPECT_EQ(run("--backups", out), 0) << out;
    EXPECT_NE(out.find("1  "), std::string::npos) << out;
    EXPECT_NE(out.find("level 5, 640 gold, 7 gems"), std::string::npos) << out;
    // Exit code 2 is for a command line that is refused, 1 for a valid one that fails, as with the
    // damaged save below.
    EXPECT_EQ(run("--restore 0", out), 2) << out;
    EXPECT_EQ(run("--backups --headless", out), 2) << out;

    std::ofstream(save, std::ios::trunc) << "damaged";
    EXPECT_EQ(run("--headless --frames 1", out), 1) << out;
    EXPECT_NE(out.find("--restore 1 --save " + save.string()), std::string::npos) << out;
    // The failed start must leave the damaged file as it was, neither repaired nor replaced by a
    // new save.
    EXPECT_EQ(Bytes(save), "damaged");
    EXPECT_EQ(run("--restore 1", out), 0) << out;
    EXPECT_EQ(GoldOf(save), "640");
}

}  // namespace
