// Copies of the save that cannot be lost with it: rotating backups in the
// save's folder (at start and every 10 minutes of play, the newest five
// kept), putting one back, and copying a save out of the game and in.
//
// Files beside a save "save.db":
//   save.backup-YYYYMMDD-HHMMSS.db    a backup (local time of writing)
//   save.replaced-YYYYMMDD-HHMMSS.db  a save that a restore or an import put
//                                     aside; never deleted by the game
// Nothing here ever deletes or changes the save itself: a save being
// replaced is moved aside (with its journal files), and a file is checked
// as a whole before it takes the save's place.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tb {
class SqliteStore;
}

// What a save file holds, read without changing what it says.
struct SaveSummary {
    bool ok = false;
    std::string error;  // why the file cannot be used (when not ok)
    int level = 1;
    std::string gold;  // as saved (the money form)
    std::string gems;
    size_t keys = 0;
};
SaveSummary SummarizeSave(const std::filesystem::path& file);

struct SaveBackup {
    std::filesystem::path file;
    std::string when;  // "2026-12-25 19:40:05", the local time it was written
};

class SaveBackups {
public:
    static constexpr int kKeep = 5;
    static constexpr double kEverySeconds = 600.0;  // of play

    explicit SaveBackups(std::filesystem::path save) : save_(std::move(save)) {}
    const std::filesystem::path& save() const { return save_; }

    // The backups of this save, newest first.
    std::vector<SaveBackup> List() const;
    // Writes a backup of `store` (between frames) named after `unixSeconds`
    // in local time, then keeps the newest kKeep. False with `error` when
    // the copy failed; older backups are then left as they were.
    bool Write(tb::SqliteStore& store, int64_t unixSeconds, std::string& error);

    // Counts play; writes a backup of the running game's store once every
    // kEverySeconds. Called after each frame's commit.
    void Played(double seconds);
    void SetStore(tb::SqliteStore* store) { store_ = store; }
    int written() const { return written_; }

    // The command line's answers: each returns the process exit code and
    // sets `message` to what the player is told (one or a few lines).
    int ListCommand(std::string& message) const;
    int RestoreCommand(int number, std::string& message) const;
    int ExportCommand(const std::filesystem::path& to, std::string& message) const;
    int ImportCommand(const std::filesystem::path& from, std::string& message) const;

    // For a save that did not open: a sentence naming the newest backup that
    // does and the command that puts it back (`saveOption`, e.g.
    // " --save FILE", is added to it); empty when there is none.
    std::string NewestGoodBackupHint(const std::string& saveOption = "") const;

private:
    std::filesystem::path Sibling(const std::string& kind, int64_t unixSeconds) const;
    // Moves the save and its journal files aside; false with `message`.
    bool MoveSaveAside(std::filesystem::path& movedTo, std::string& message) const;
    // Puts the checked file `from` in the save's place (copied, or renamed
    // when `rename`).
    bool PutInPlace(const std::filesystem::path& from, bool rename, std::string& message) const;

    std::filesystem::path save_;
    tb::SqliteStore* store_ = nullptr;
    double played_ = 0.0;
    int written_ = 0;
};
