// SQLite save store: opening and checking the file, the frame transaction,
// and the retry of writes that failed.
#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

#include "platform/base/Log.h"

namespace tb {
namespace {

constexpr int kApplicationId = 0x54424B56;  // "TBKV"
constexpr int kSaveFormat = 1;

// Resets a statement when the scope that used it ends.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// A null pointer would bind SQL NULL, so empty texts bind a real "".
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), int(text.size()),
                             SQLITE_STATIC);
}

std::string ErrorText(sqlite3* db, int rc) {
    if (db && sqlite3_errcode(db) != SQLITE_OK) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// Runs fixed SQL and returns every row's first column as text.
bool Query(sqlite3* db, const char* sql, std::vector<std::string>& rows, std::string& reason) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        reason = ErrorText(db, rc);
        sqlite3_finalize(statement);
        return false;
    }
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE) reason = ErrorText(db, rc);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql, std::string& reason) {
    std::vector<std::string> ignored;
    return Query(db, sql, ignored, reason);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Why an existing database is not a save of ours, or "" when it is one (or
// is empty and can become one).
std::string CheckShape(sqlite3* db, bool& empty) {
    std::string reason;
    std::vector<std::string> tables;
    if (!Query(
            db,
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "ORDER BY name",
            tables, reason))
        return "is damaged (" + reason + ")";
    std::vector<std::string> id, version;
    if (!Query(db, "PRAGMA application_id", id, reason) || !Query(db, "PRAGMA user_version", version, reason))
        return "is damaged (" + reason + ")";
    const int appId = id.empty() ? 0 : std::atoi(id[0].c_str());
    const int format = version.empty() ? 0 : std::atoi(version[0].c_str());
    if (appId != 0 && appId != kApplicationId)
        return "belongs to another program (application id " + id[0] + ")";

    empty = tables.empty();
    if (empty) return "";
    if (std::find(tables.begin(), tables.end(), "kv") == tables.end())
        return "is a database of another program (tables " + Join(tables) + ")";

    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('kv') ORDER BY cid", -1,
                                &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return "is damaged (" + ErrorText(db, rc) + ")";
    }
    std::vector<std::string> columns;
    std::string shape;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        auto col = [&](int i) {
            const unsigned char* t = sqlite3_column_text(statement, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        columns.push_back(col(0) + " " + col(1) + (sqlite3_column_int(statement, 2) ? " primary key" : ""));
        shape += Lower(columns.back()) + ";";
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return "is damaged (" + ErrorText(db, rc) + ")";
    if (shape != "key text primary key;kind integer;value ;")
        return "holds a table 'kv' of another shape (columns " + Join(columns) + ")";
    if (format > kSaveFormat)
        return "was written by a newer version of the game (save format " + version[0] + ")";
    return "";
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    const std::string name = file.string();
    if (name.empty()) {
        error = "No save file was given.";
        return nullptr;
    }

    std::error_code ec;
    const fs::path parent = file.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            error = "The folder " + parent.string() + " for the save file could not be created (" +
                    ec.message() + ").";
            return nullptr;
        }
    }

    // Lock first, so that no other game can create or change the file while
    // this one looks at it.
    const std::string lockName = name + ".lock";
    const int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) {
        error = "The save file " + name + " could not be locked: its lock file " + lockName +
                " could not be opened (" + std::strerror(errno) + ").";
        return nullptr;
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd);
        if (err == EWOULDBLOCK)
            error =
                "The save file " + name + " is already open in another running game; close that game first.";
        else
            error = "The save file " + name + " could not be locked (" + std::strerror(err) + ").";
        return nullptr;
    }

    const fs::file_status status = fs::status(file, ec);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) {
        ::close(lockFd);
        error = "The save file " + name + " is not a regular file and was left untouched.";
        return nullptr;
    }

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    // Refused files must stay as they are: no checkpoint into them on close.
    auto refuse = [&](const std::string& sentence) -> std::unique_ptr<SqliteStore> {
        if (db) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(db);
        }
        ::close(lockFd);
        error = sentence;
        return nullptr;
    };
    if (rc != SQLITE_OK)
        return refuse("The save file " + name +
                      (exists ? " could not be opened (" : " could not be created (") + ErrorText(db, rc) +
                      ")" + (exists ? " and was left untouched." : "."));
    // One connection per save (the flock makes sure of it), so the WAL index
    // can live in this process's memory: no shared-memory file and no lock
    // system calls on every read. Set before the first read to take effect.
    std::string reason;
    if (!Exec(db, "PRAGMA locking_mode=EXCLUSIVE", reason))
        return refuse("The save file " + name + " could not be opened (" + reason +
                      ") and was left untouched.");
    if (sqlite3_db_readonly(db, "main") == 1)
        return refuse("The save file " + name +
                      " cannot be written (it is read-only) and was left untouched.");

    std::vector<std::string> check;
    if (!Query(db, "PRAGMA quick_check", check, reason))
        return refuse("The save file " + name + " is damaged (" + reason + ") and was left untouched.");
    if (check.empty() || check[0] != "ok")
        return refuse("The save file " + name + " is damaged (" +
                      (check.empty() ? "no check result" : check[0]) + ") and was left untouched.");
    bool empty = false;
    reason = CheckShape(db, empty);
    if (!reason.empty()) return refuse("The save file " + name + " " + reason + " and was left untouched.");

    // The file is ours (or empty): from here on it may be changed.
    std::vector<std::string> mode;
    if (!Query(db, "PRAGMA journal_mode=WAL", mode, reason) || !Exec(db, "PRAGMA synchronous=NORMAL", reason))
        return refuse("The save file " + name + " could not be set up (" + reason + ").");
    if (mode.empty() || mode[0] != "wal")
        Log::Warn("The save file {} does not support a WAL journal; using {} instead.", name,
                  mode.empty() ? "the default" : mode[0]);
    if (empty) {
        if (!Exec(db, "BEGIN", reason) ||
            !Exec(
                db,
                "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                reason) ||
            !Exec(db, "PRAGMA application_id=1413630806", reason) ||
            !Exec(db, "PRAGMA user_version=1", reason) || !Exec(db, "COMMIT", reason)) {
            std::string ignored;
            Exec(db, "ROLLBACK", ignored);
            return refuse("The save file " + name + " could not be set up (" + reason + ").");
        }
    }
    static_assert(kApplicationId == 1413630806 && kSaveFormat == 1, "keep the setup SQL in step");

    std::unique_ptr<SqliteStore> store(new SqliteStore(file, db, lockFd));
    if (!store->Prepare(reason)) {
        store.reset();
        error = "The save file " + name + " could not be set up (" + reason + ").";
        return nullptr;
    }
    return store;
}

SqliteStore::SqliteStore(std::filesystem::path file, sqlite3* db, int lockFd)
    : file_(std::move(file)), db_(db), lockFd_(lockFd) {}

bool SqliteStore::Prepare(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&select_, "SELECT kind, value FROM kv WHERE key = ?1"},
        {&selectKind_, "SELECT kind FROM kv WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&keys_, "SELECT key FROM kv ORDER BY key"},
        {&begin_, "BEGIN"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const auto& [slot, sql] : statements) {
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) {
            reason = ErrorText(db_, rc);
            return false;
        }
    }
    return true;
}

SqliteStore::~SqliteStore() {
    if (db_) {
        CommitFrame();
        if (!pending_.empty())
            Log::Error("The save file {} could not be written; the last {} changes are lost.", file_.string(),
                       pending_.size());
        RollBackIfOpen();
        for (sqlite3_stmt* s : {select_, selectKind_, upsert_, keys_, begin_, commit_, rollback_})
            sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    if (lockFd_ >= 0) ::close(lockFd_);  // also releases the flock
}

bool SqliteStore::Step(sqlite3_stmt* statement) {
    StatementUse use{statement};
    const int rc = sqlite3_step(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool SqliteStore::Begin() {
    if (!sqlite3_get_autocommit(db_)) return true;  // this frame's transaction is open
    return Step(begin_);
}

void SqliteStore::RollBackIfOpen() {
    if (!sqlite3_get_autocommit(db_)) Step(rollback_);
}

bool SqliteStore::Upsert(std::string_view key, const Value& value) {
    StatementUse use{upsert_};
    BindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, int(value.index()));
    if (auto* i = std::get_if<int32_t>(&value))
        sqlite3_bind_int(upsert_, 3, *i);
    else if (auto* f = std::get_if<float>(&value))
        sqlite3_bind_double(upsert_, 3, double(*f));
    else
        BindText(upsert_, 3, std::get<std::string>(value));
    const int rc = sqlite3_step(upsert_);
    return rc == SQLITE_DONE;
}

void SqliteStore::ReportFailure(const char* what) {
    const std::string reason = sqlite3_errmsg(db_);
    RollBackIfOpen();
    if (!failing_)
        Log::Error(
            "Could not {} the save file {} ({}); the changes are kept and tried again at the next frame.",
            what, file_.string(), reason);
    failing_ = true;
}

void SqliteStore::Write(std::string_view key, Value value) {
    if (!failing_ && !(Begin() && Upsert(key, value))) ReportFailure("write to");
    pending_.insert_or_assign(std::string(key), std::move(value));
}

void SqliteStore::SetInt(std::string_view key, int32_t value) {
    Write(key, value);
}
void SqliteStore::SetFloat(std::string_view key, float value) {
    Write(key, value);
}
void SqliteStore::SetText(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

void SqliteStore::CommitFrame() {
    if (pending_.empty()) return;
    // A transaction that SQLite dropped by itself after an error means the
    // frame's writes are not in the file: write them again.
    if (!failing_ && sqlite3_get_autocommit(db_)) failing_ = true;
    if (failing_) {
        // Everything not yet saved goes again in one fresh transaction.
        RollBackIfOpen();
        bool ok = Begin();
        for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = Upsert(it->first, it->second);
        if (!ok) {
            RollBackIfOpen();
            return;
        }
    }
    if (!Step(commit_)) {
        ReportFailure("commit to");
        return;
    }
    if (failing_) {
        Log::Info("The save file {} is written again; {} kept changes were saved.", file_.string(),
                  pending_.size());
        failing_ = false;
    }
    pending_.clear();
}

void SqliteStore::Flush() {
    CommitFrame();
    if (failing_) return;
    const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Log::Warn("Could not flush the save file {} ({}).", file_.string(), sqlite3_errmsg(db_));
}

std::optional<SqliteStore::Value> SqliteStore::ReadRow(std::string_view key) {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    StatementUse use{select_};
    BindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("Could not read save key '{}' from {} ({}).", key, file_.string(), sqlite3_errmsg(db_));
        return std::nullopt;
    }
    const int kind = sqlite3_column_int(select_, 0);
    const int type = sqlite3_column_type(select_, 1);
    if (kind == int(ValueKind::Int) && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(select_, 1);
        if (v >= INT32_MIN && v <= INT32_MAX) return Value(int32_t(v));
    } else if (kind == int(ValueKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        return Value(float(sqlite3_column_double(select_, 1)));
    } else if (kind == int(ValueKind::Text) && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
        return Value(std::string(text ? text : "", size_t(sqlite3_column_bytes(select_, 1))));
    }
    Log::Warn("Save key '{}' in {} holds a damaged value (kind {}); using the default.", key, file_.string(),
              kind);
    return std::nullopt;
}

template <typename T>
std::optional<T> SqliteStore::Read(std::string_view key, ValueKind asked) {
    auto row = ReadRow(key);
    if (!row) return std::nullopt;
    if (const T* v = std::get_if<T>(&*row)) return *v;
    WarnWrongKind(key, static_cast<ValueKind>(row->index()), asked);
    return std::nullopt;
}

std::optional<int32_t> SqliteStore::GetInt(std::string_view key) {
    return Read<int32_t>(key, ValueKind::Int);
}
std::optional<float> SqliteStore::GetFloat(std::string_view key) {
    return Read<float>(key, ValueKind::Float);
}
std::optional<std::string> SqliteStore::GetText(std::string_view key) {
    return Read<std::string>(key, ValueKind::Text);
}

std::optional<ValueKind> SqliteStore::KindOf(std::string_view key) {
    if (auto it = pending_.find(key); it != pending_.end()) return static_cast<ValueKind>(it->second.index());
    StatementUse use{selectKind_};
    BindText(selectKind_, 1, key);
    if (sqlite3_step(selectKind_) != SQLITE_ROW) return std::nullopt;
    const int kind = sqlite3_column_int(selectKind_, 0);
    if (kind < 0 || kind > int(ValueKind::Text)) return std::nullopt;
    return static_cast<ValueKind>(kind);
}

std::vector<std::string> SqliteStore::Keys() {
    std::set<std::string> keys;
    {
        StatementUse use{keys_};
        while (sqlite3_step(keys_) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys_, 0));
            keys.emplace(text ? text : "", size_t(sqlite3_column_bytes(keys_, 0)));
        }
    }
    for (const auto& [k, v] : pending_) keys.insert(k);
    return {keys.begin(), keys.end()};
}

}  // namespace tb
