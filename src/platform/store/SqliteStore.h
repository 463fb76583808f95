// The save store on disk: one SQLite 3 database file.
//
// Layout: one table, kv(key TEXT PRIMARY KEY, kind INTEGER, value), without
// rowid; kind is 0 int, 1 float, 2 text (the ValueKind order). The file is
// marked with the application id 'TBKV' and save format 1 (user_version).
//
// Durability: the journal is WAL with synchronous=NORMAL. A frame's first
// write opens a transaction (its reads share one too) and CommitFrame()
// ends it, so a killed game leaves only whole frames on disk. The game's connection never checkpoints
// by itself: a second connection on a worker thread copies the WAL into the
// database file (passive checkpoints, which never wait for the game and
// which the game never waits for) once the WAL has grown past a few hundred
// pages, so no frame pays for a checkpoint or its syncs. Flush() commits and
// checkpoints the WAL into the database file on the calling thread.
//
// Write errors at run time (disk full, I/O errors) never stop the game: they
// are logged once, the frame's values stay in memory (reads still see them)
// and every later CommitFrame() retries writing all of them.
//
// Reading never crashes or returns garbage: a row whose stored SQL type does
// not fit its kind, a text that is not valid UTF-8 or a number outside the
// kind's range reads as absent (KindOf included), with one log line per key.
//
// Opening never harms an existing file: a file that cannot be opened, is not
// a database, is shorter than its header says, fails PRAGMA quick_check,
// holds tables of another shape or a save format the game never wrote is
// refused and left byte-for-byte as it was, with nothing left beside it.
//
// One game per save: Open() takes an exclusive flock() on the save file
// itself and holds it until the store is destroyed, so every path to the
// same file (symbolic link, hard link, "..") meets the same lock. A second
// opener, in this process or another, is refused with "already open"; the
// kernel drops the lock when a game dies, so a crash never leaves the save
// locked.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "platform/store/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tb {

class SqliteStore final : public KeyValueStore {
public:
    // Opens the save, creating missing parent folders and a new file when
    // there is none. Null on failure, with `error` set to a sentence naming
    // the file and the reason.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string& error);

    // A running game (this process or another) holds this save now.
    static bool InUse(const std::filesystem::path& file);

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    // Commits the current frame and closes the file.
    ~SqliteStore() override;

    std::optional<int32_t> GetInt(std::string_view key) override;
    std::optional<float> GetFloat(std::string_view key) override;
    std::optional<std::string> GetText(std::string_view key) override;
    std::optional<ValueKind> KindOf(std::string_view key) override;

    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetText(std::string_view key, std::string_view value) override;

    std::vector<std::string> Keys() override;

    void CommitFrame() override;
    void Flush() override;

    const std::filesystem::path& file() const { return file_; }

    // Writes a copy of the save as it was at the last commit to `dest`
    // (SQLite's online backup, into "<dest>.part" and then renamed, so a
    // half-written copy never carries the name), as one file without a
    // journal beside it. Between frames only: false with `error` while
    // writes of the frame are not committed, or when the copy failed (the
    // save itself is never touched).
    bool BackupTo(const std::filesystem::path& dest, std::string& error);
    // Values written since the last successful commit.
    size_t pendingCount() const { return pending_.size(); }
    // True while commits fail (the values are kept and retried).
    bool failing() const { return failing_; }

    using KeyValueStore::GetFloat;
    using KeyValueStore::GetInt;
    using KeyValueStore::GetText;

private:
    using Value = std::variant<int32_t, float, std::string>;  // index = ValueKind

    SqliteStore(std::filesystem::path file, sqlite3* db, int lockFd, dev_t device, ino_t inode);

    bool Prepare(std::string& reason);
    // The checkpoint worker: its own connection, woken after commits that
    // leave the WAL long.
    void StartCheckpointer(sqlite3* connection);
    void StopCheckpointer();
    void CheckpointLoop();
    static int OnWalCommit(void* self, sqlite3* db, const char* schema, int walPages);
    // Logs a damaged row once per key (until the key is written again).
    void ReportDamaged(std::string_view key, const std::string& what);
    void Write(std::string_view key, Value value);
    bool Upsert(std::string_view key, const Value& value);
    bool Begin();
    // Reads of one frame share one read transaction (one look at the WAL
    // index instead of one per read); CommitFrame() ends it.
    void BeginRead();
    bool Step(sqlite3_stmt* statement);
    void RollBackIfOpen();
    void ReportFailure(const char* what);
    // The stored row for a key: kind and value, or none.
    std::optional<Value> ReadRow(std::string_view key);
    template <typename T>
    std::optional<T> Read(std::string_view key, ValueKind asked);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    // This frame's writes (and, while failing, every write not yet saved).
    std::map<std::string, Value, std::less<>> pending_;
    bool failing_ = false;
    std::set<std::string, std::less<>> reportedDamaged_;

    sqlite3* checkpointDb_ = nullptr;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool checkpointWanted_ = false;
    std::string checkpointError_;  // the worker's last failure, for the game's thread to log
    std::atomic<bool> checkpointFailed_{false};
    int walPages_ = 0;  // WAL length after the last commit (game thread)
    bool stopping_ = false;
};

}  // namespace tb
