// SQLite save store: opening and checking the file, the frame transaction,
// and the retry of writes that failed.
#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

#include "platform/base/Log.h"

namespace tb {
namespace {

constexpr int kApplicationId = 0x54424B56;  // "TBKV"
constexpr int kSaveFormat = 1;
// Save formats above the game's own but below this are taken for a newer
// game's; anything else was never written by any game.
constexpr int kLastPlausibleFormat = 100;
// WAL length (pages) after which the worker checkpoints.
constexpr int kCheckpointPages = 256;
// The worker catches up whenever frames leave it a few milliseconds; frames
// written back to back without any pause (a headless run at full speed) can
// outrun it, and then the game's own thread checkpoints at this length so
// that the WAL never grows without end.
constexpr int kWalLimitPages = 16384;

// The saves open in this process, by device and inode: a second store on
// the same file is refused before any descriptor of it is opened (closing
// one would drop the first store's SQLite locks).
std::mutex g_openMutex;
std::set<std::pair<dev_t, ino_t>> g_openFiles;

bool IsOpenHere(dev_t device, ino_t inode) {
    std::lock_guard lock(g_openMutex);
    return g_openFiles.count({device, inode}) > 0;
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF). NUL bytes are allowed.
bool IsValidUtf8(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

uint32_t BigEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Why a database file is shorter than its own header says, or "" when it
// is not (or is not a database at all: SQLite judges those). With a WAL
// beside it the header may count pages still to come from the WAL (a game
// that died while checkpointing writes page 1 first), so only whole pages
// are asked for then.
std::string CheckLength(int fd, bool walBeside) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return "";
    unsigned char header[100];
    if (::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header)) return "";
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return "";
    uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return "is damaged (its header gives the page size " + std::to_string(pageSize) + ")";
    const uint64_t size = uint64_t(st.st_size);
    if (size % pageSize != 0)
        return "is damaged (its " + std::to_string(size) + " bytes are not whole pages of " +
               std::to_string(pageSize) + " bytes; the file was cut short)";
    // The page count in the header is valid when its change counter matches.
    const uint32_t pages = BigEndian(header + 28, 4);
    if (!walBeside && pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4) &&
        size < uint64_t(pages) * pageSize)
        return "is damaged (it holds " + std::to_string(size / pageSize) + " of its " + std::to_string(pages) +
               " pages; the file was cut short)";
    return "";
}

// The files SQLite may put beside a save.
const char* const kSidecars[] = {"-wal", "-shm", "-journal"};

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
    if (empty) {
        // A new file has neither mark; a marked file without tables was not
        // made by the game (it writes the table and the marks together).
        if (format != 0) return "is damaged (save format " + version[0] + " without any data)";
        return "";
    }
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
    if (format > kSaveFormat && format < kLastPlausibleFormat)
        return "was written by a newer version of the game (save format " + version[0] + ")";
    if (format != kSaveFormat) return "is damaged (unknown save format " + version[0] + ")";
    return "";
}

}  // namespace

bool SqliteStore::InUse(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.string().c_str(), &st) != 0) return false;
    if (IsOpenHere(st.st_dev, st.st_ino)) return true;
    const int fd = ::open(file.string().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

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

    const std::string inUse =
        "The save file " + name + " is already open in another running game; close that game first.";
    struct stat st {};
    const bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        error = "The save file " + name + " is not a regular file and was left untouched.";
        return nullptr;
    }
    if (exists && IsOpenHere(st.st_dev, st.st_ino)) {
        error = inUse;
        return nullptr;
    }
    bool besideBefore[std::size(kSidecars)] = {};
    for (size_t i = 0; i < std::size(kSidecars); ++i) besideBefore[i] = fs::exists(name + kSidecars[i], ec);

    // Lock the file itself first, so that no other game can create or change
    // it while this one looks at it, whatever path either of them was given.
    const int lockFd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) {
        error = "The save file " + name + (exists ? " could not be opened (" : " could not be created (") +
                std::strerror(errno) + ")" + (exists ? " and was left untouched." : ".");
        return nullptr;
    }
    struct stat opened {};
    ::fstat(lockFd, &opened);
    // Leaves nothing behind that this attempt made: a file it created and
    // the journal files SQLite put beside it.
    auto cleanUp = [&, created = !exists] {
        for (size_t i = 0; i < std::size(kSidecars); ++i)
            if (!besideBefore[i]) fs::remove(name + kSidecars[i], ec);
        if (created && fs::file_size(file, ec) == 0 && !ec) fs::remove(file, ec);
    };
    if (!exists && IsOpenHere(opened.st_dev, opened.st_ino)) {  // created by another store meanwhile
        ::close(lockFd);
        error = inUse;
        return nullptr;
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd);
        error = err == EWOULDBLOCK ? inUse
                                   : "The save file " + name + " could not be locked (" + std::strerror(err) + ").";
        return nullptr;
    }

    sqlite3* db = nullptr;
    // Refused files must stay as they are: no checkpoint into them on close,
    // and nothing new left beside them.
    auto refuse = [&](const std::string& sentence) -> std::unique_ptr<SqliteStore> {
        if (db) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(db);
        }
        cleanUp();
        ::close(lockFd);
        error = sentence;
        return nullptr;
    };
    const uintmax_t walSize = fs::file_size(name + "-wal", ec);
    const std::string shortBy = CheckLength(lockFd, !ec && walSize > 0);
    if (!shortBy.empty()) return refuse("The save file " + name + " " + shortBy + " and was left untouched.");

    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK)
        return refuse("The save file " + name + " could not be opened (" + ErrorText(db, rc) + ")" +
                      (exists ? " and was left untouched." : "."));
    std::string reason;
    if (sqlite3_db_readonly(db, "main") == 1)
        return refuse("The save file " + name +
                      " cannot be written (it is read-only) and was left untouched.");

    std::vector<std::string> check;
    if (!Query(db, "PRAGMA quick_check", check, reason)) {
        const int code = sqlite3_errcode(db) & 0xFF;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return refuse("The save file " + name +
                          " is in use by another program; close it first. The file was left untouched.");
        return refuse("The save file " + name + " is damaged (" + reason + ") and was left untouched.");
    }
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
    const bool wal = !mode.empty() && mode[0] == "wal";
    if (!wal)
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

    // The checkpoint worker's connection (WAL only: other journals have
    // nothing to checkpoint, and then SQLite's own rules apply).
    sqlite3* checkpointDb = nullptr;
    if (wal) {
        rc = sqlite3_open_v2(name.c_str(), &checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK || !Exec(checkpointDb, "PRAGMA synchronous=NORMAL", reason)) {
            reason = ErrorText(checkpointDb, rc);
            sqlite3_close_v2(checkpointDb);
            return refuse("The save file " + name + " could not be set up (" + reason + ").");
        }
    }

    {
        std::lock_guard lock(g_openMutex);
        g_openFiles.insert({opened.st_dev, opened.st_ino});
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(file, db, lockFd, opened.st_dev, opened.st_ino));
    if (!store->Prepare(reason)) {
        sqlite3_close_v2(checkpointDb);
        store.reset();
        error = "The save file " + name + " could not be set up (" + reason + ").";
        return nullptr;
    }
    if (checkpointDb) store->StartCheckpointer(checkpointDb);
    return store;
}

SqliteStore::SqliteStore(std::filesystem::path file, sqlite3* db, int lockFd, dev_t device, ino_t inode)
    : file_(std::move(file)), db_(db), lockFd_(lockFd), device_(device), inode_(inode) {}

void SqliteStore::StartCheckpointer(sqlite3* connection) {
    checkpointDb_ = connection;
    // The hook replaces SQLite's own checkpoint after commits.
    sqlite3_wal_hook(db_, &SqliteStore::OnWalCommit, this);
    checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int walPages) {
    auto* store = static_cast<SqliteStore*>(self);
    store->walPages_ = walPages;
    if (walPages >= kCheckpointPages) {
        {
            std::lock_guard lock(store->checkpointMutex_);
            store->checkpointWanted_ = true;
        }
        store->checkpointWake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteStore::CheckpointLoop() {
    std::unique_lock lock(checkpointMutex_);
    for (;;) {
        checkpointWake_.wait(lock, [this] { return checkpointWanted_ || stopping_; });
        if (stopping_) return;
        checkpointWanted_ = false;
        lock.unlock();
        // Frames committed while a pass copies are left for the next pass; a
        // few passes catch up, so the WAL can start over from its beginning.
        for (int pass = 0; pass < 4; ++pass) {
            int walFrames = 0, copied = 0;
            const int rc = sqlite3_wal_checkpoint_v2(checkpointDb_, "main", SQLITE_CHECKPOINT_PASSIVE,
                                                     &walFrames, &copied);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
                // Logged by the game's thread: log sinks belong to it.
                std::lock_guard errorLock(checkpointMutex_);
                if (checkpointError_.empty()) checkpointError_ = sqlite3_errmsg(checkpointDb_);
                checkpointFailed_ = true;
                break;
            }
            if (rc == SQLITE_OK && copied >= walFrames) break;
        }
        lock.lock();
    }
}

void SqliteStore::StopCheckpointer() {
    if (!checkpointer_.joinable()) return;
    {
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_one();
    checkpointer_.join();
    sqlite3_wal_hook(db_, nullptr, nullptr);
    sqlite3_close_v2(checkpointDb_);
    checkpointDb_ = nullptr;
}

void SqliteStore::ReportDamaged(std::string_view key, const std::string& what) {
    if (reportedDamaged_.count(key)) return;
    reportedDamaged_.emplace(key);
    Log::Warn("Save key '{}' in {} holds {}; it reads as absent.", key, file_.string(), what);
}

bool SqliteStore::Prepare(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&select_, "SELECT kind, value FROM kv WHERE key = ?1"},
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
    // The worker's connection closes first, so the game's is the last one
    // and its close checkpoints the WAL into the file and removes it.
    StopCheckpointer();
    if (db_) {
        CommitFrame();
        if (!pending_.empty())
            Log::Error("The save file {} could not be written; the last {} changes are lost.", file_.string(),
                       pending_.size());
        RollBackIfOpen();
        for (sqlite3_stmt* s : {select_, upsert_, keys_, begin_, commit_, rollback_})
            sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);  // also releases the flock
        std::lock_guard lock(g_openMutex);
        g_openFiles.erase({device_, inode_});
    }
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
    if (auto it = reportedDamaged_.find(key); it != reportedDamaged_.end()) reportedDamaged_.erase(it);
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

void SqliteStore::BeginRead() {
    if (sqlite3_get_autocommit(db_)) Step(begin_);
}

bool SqliteStore::BackupTo(const std::filesystem::path& dest, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    if (!pending_.empty()) {
        error = "the frame's writes are not committed yet";
        return false;
    }
    if (!sqlite3_get_autocommit(db_)) Step(commit_);  // a frame that only read
    const fs::path part = dest.string() + ".part";
    std::error_code ec;
    fs::remove(part, ec);
    sqlite3* out = nullptr;
    int rc = sqlite3_open_v2(part.string().c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    std::string reason;
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(out, "main", db_, "main");
        if (!copy) {
            rc = sqlite3_errcode(out);
        } else {
            rc = sqlite3_backup_step(copy, -1);
            const int finish = sqlite3_backup_finish(copy);
            if (rc == SQLITE_DONE) rc = finish;
        }
        // One self-contained file: no write-ahead log beside the copy.
        if (rc == SQLITE_OK && !Exec(out, "PRAGMA journal_mode=DELETE", reason)) rc = SQLITE_ERROR;
    }
    if (rc != SQLITE_OK && reason.empty()) reason = ErrorText(out, rc);
    sqlite3_close_v2(out);
    if (rc != SQLITE_OK) {
        fs::remove(part, ec);
        error = "the copy could not be written (" + reason + ")";
        return false;
    }
    fs::rename(part, dest, ec);
    if (ec) {
        fs::remove(part, ec);
        error = "the copy could not be put in place (" + ec.message() + ")";
        return false;
    }
    return true;
}

void SqliteStore::CommitFrame() {
    if (pending_.empty()) {
        // A frame that only read: end its read transaction, so the next
        // frame sees the file afresh and the checkpoint is not held back.
        if (!sqlite3_get_autocommit(db_)) Step(commit_);
        return;
    }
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
    if (checkpointFailed_.exchange(false)) {
        std::string reason;
        {
            std::lock_guard lock(checkpointMutex_);
            reason.swap(checkpointError_);
        }
        Log::Warn("Could not checkpoint the save file {} ({}); trying again later.", file_.string(), reason);
    }
    if (walPages_ >= kWalLimitPages) {
        walPages_ = 0;
        sqlite3_busy_timeout(db_, 2000);  // the worker may be in a pass
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_timeout(db_, 0);
    }
}

void SqliteStore::Flush() {
    CommitFrame();
    if (failing_) return;
    // The worker may be in the middle of a pass: wait for it briefly.
    sqlite3_busy_timeout(db_, 2000);
    const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, 0);
    if (rc != SQLITE_OK)
        Log::Warn("Could not flush the save file {} ({}).", file_.string(), sqlite3_errmsg(db_));
}

std::optional<SqliteStore::Value> SqliteStore::ReadRow(std::string_view key) {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    BeginRead();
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
    static const char* const kTypeNames[] = {"?", "an integer", "a real", "a text", "a blob", "no value"};
    const char* typeName = kTypeNames[type >= 1 && type <= 5 ? type : 0];
    if (kind == int(ValueKind::Int) && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(select_, 1);
        if (v >= INT32_MIN && v <= INT32_MAX) return Value(int32_t(v));
        ReportDamaged(key, "the int " + std::to_string(v) + ", beyond 32 bits");
    } else if (kind == int(ValueKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        const double v = sqlite3_column_double(select_, 1);
        if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) return Value(float(v));
        ReportDamaged(key, "a float beyond single precision");
    } else if (kind == int(ValueKind::Text) && type == SQLITE_TEXT) {
        const auto* text = sqlite3_column_text(select_, 1);
        const size_t size = size_t(sqlite3_column_bytes(select_, 1));
        if (!text) return Value(std::string());
        if (IsValidUtf8(text, size)) return Value(std::string(reinterpret_cast<const char*>(text), size));
        ReportDamaged(key, "a text that is not valid UTF-8");
    } else if (kind >= 0 && kind <= int(ValueKind::Text)) {
        ReportDamaged(key, std::string("a ") + ValueKindName(ValueKind(kind)) + " stored as " + typeName);
    } else {
        ReportDamaged(key, "a value of unknown kind " + std::to_string(kind));
    }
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

// Read like the value itself, so a kind is only named for a row that a
// read of that kind gives back.
std::optional<ValueKind> SqliteStore::KindOf(std::string_view key) {
    auto row = ReadRow(key);
    if (!row) return std::nullopt;
    return static_cast<ValueKind>(row->index());
}

std::vector<std::string> SqliteStore::Keys() {
    std::set<std::string> keys;
    BeginRead();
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
