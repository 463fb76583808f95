// The save store on disk: one SQLite 3 database file.
//
// Layout: one table, kv(key TEXT PRIMARY KEY, kind INTEGER, value), without
// rowid; kind is 0 int, 1 float, 2 text (the ValueKind order). The file is
// marked with the application id 'TBKV' and save format 1 (user_version).
//
// Durability: the journal is WAL with synchronous=NORMAL. A frame's first
// write opens a transaction and CommitFrame() commits it, so a killed game
// leaves only whole frames on disk. Flush() commits and checkpoints the WAL
// into the database file, which syncs both.
//
// Write errors at run time (disk full, I/O errors) never stop the game: they
// are logged once, the frame's values stay in memory (reads still see them)
// and every later CommitFrame() retries writing all of them.
//
// Opening never harms an existing file: a file that cannot be opened, is not
// a database, fails PRAGMA quick_check, or holds tables of another shape is
// refused and left byte-for-byte as it was.
//
// One game per save: Open() takes an exclusive flock() on the sibling file
// "<save>.lock" (never deleted) and holds it until the store is destroyed.
// A second opener, in this process or another, is refused; the kernel drops
// the lock when a game dies, so a crash never leaves the save locked. SQLite
// itself runs in locking_mode=EXCLUSIVE (the WAL index stays in memory, so
// reads make no lock system calls); other programs cannot read the file while
// a game has it open.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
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
    // Values written since the last successful commit.
    size_t pendingCount() const { return pending_.size(); }
    // True while commits fail (the values are kept and retried).
    bool failing() const { return failing_; }

    using KeyValueStore::GetFloat;
    using KeyValueStore::GetInt;
    using KeyValueStore::GetText;

private:
    using Value = std::variant<int32_t, float, std::string>;  // index = ValueKind

    SqliteStore(std::filesystem::path file, sqlite3* db, int lockFd);

    bool Prepare(std::string& reason);
    void Write(std::string_view key, Value value);
    bool Upsert(std::string_view key, const Value& value);
    bool Begin();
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
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* selectKind_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    // This frame's writes (and, while failing, every write not yet saved).
    std::map<std::string, Value, std::less<>> pending_;
    bool failing_ = false;
};

}  // namespace tb
