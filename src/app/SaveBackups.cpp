/*
 * Keeps, lists and swaps copies of a save using nothing but the files beside it: a backup's time
 * and rank come from its name, so List scans the folder afresh whenever a caller needs the
 * backups. While a game runs, Played adds up time and hands the open store to Write, which makes
 * the copy and then trims the oldest. Restore and import share one order: SummarizeSave proves
 * that the candidate opens and holds a game, MoveSaveAside empties the save's place, and
 * PutInPlace fills it. Backup numbers shown to the player are positions in List, so listing,
 * restoring and the hint depend on its one sort order.
 */
#include "app/SaveBackups.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <system_error>

#include "platform/base/Log.h"
#include "platform/base/TextFile.h"
#include "platform/store/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

// SQLite finds these files by adding the suffix to the database's full name (save.db-wal), so they
// have to be renamed whenever the database is.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Fixed width with the year first, so comparing two stamps as text compares their times; List
// sorts on this.
std::string Stamp(int64_t unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// "20261225-194005" → "2026-12-25 19:40:05"; empty when it is not one.
std::string ReadableStamp(const std::string& s) {
    // Fifteen characters: eight digits of date, the hyphen at index 8, six digits of time. An
    // empty result is how List learns that a name is not a backup's.
    if (s.size() != 15 || s[8] != '-') return "";
    for (size_t i = 0; i < s.size(); ++i)
        if (i != 8 && (s[i] < '0' || s[i] > '9')) return "";
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) + ":" +
           s.substr(11, 2) + ":" + s.substr(13, 2);
}

std::string Quoted(const fs::path& p) { return "\"" + tb::Excerpt(p.string(), 200) + "\""; }

std::string Describe(const SaveSummary& s) {
    return fmt::format("level {}, {} gold, {} gems", s.level, s.gold, s.gems);
}

}  // namespace

// Opens the file as a store and reads a few keys. The store is closed again on return, so a caller
// may rename or delete the file straight afterwards.
SaveSummary SummarizeSave(const fs::path& file) {
    SaveSummary summary;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        summary.error = fs::exists(file, ec) ? "it is not a regular file" : "there is no such file";
        return summary;
    }
    // SQLite takes a file of zero bytes for a valid, empty database, so it is turned away before
    // opening. When the size cannot be read, file_size gives its largest value, not 0, and Open
    // gets to report the trouble.
    if (fs::file_size(file, ec) == 0) {
        summary.error = "it is empty";
        return summary;
    }
    std::string error;
    std::unique_ptr<tb::SqliteStore> store = tb::SqliteStore::Open(file, error);
    if (!store) {
        summary.error = error;
        return summary;
    }
    summary.keys = store->Keys().size();
    if (summary.keys == 0) {
        summary.error = "it holds no game";
        return summary;
    }
    // A key the save lacks does not make it unusable: level 1, 400 gold and 10 gems stand in for
    // it.
    summary.level = store->GetInt("LevelCurrent").value_or(1);
    summary.gold = store->GetText("Gold").value_or("400");
    summary.gems = store->GetText("Gem").value_or("10");
    summary.ok = true;
    return summary;
}

// Builds a name not yet taken in the save's folder: for save.db and the kind "backup" it is
// save.backup-20261225-194005.db, then the same with -2 before the extension, then -3. List takes
// these names apart again, so the two must change together.
fs::path SaveBackups::Sibling(const std::string& kind, int64_t unixSeconds) const {
    const fs::path folder = save_.has_parent_path() ? save_.parent_path() : fs::path(".");
    const std::string base = save_.stem().string() + "." + kind + "-" + Stamp(unixSeconds);
    fs::path candidate = folder / (base + ".db");
    std::error_code ec;
    // Two in one second (a restart): the later one gets a number.
    for (int n = 2; fs::exists(candidate, ec); ++n) candidate = folder / (base + "-" + std::to_string(n) + ".db");
    return candidate;
}

std::vector<SaveBackup> SaveBackups::List() const {
    struct Found {
        SaveBackup backup;
        std::string stamp;
        int number;  // 1, or the number of a second backup in the same second
    };
    std::vector<Found> found;
    const fs::path folder = save_.has_parent_path() ? save_.parent_path() : fs::path(".");
    const std::string prefix = save_.stem().string() + ".backup-";
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error midway ends the scan with
    // what was found so far; neither throws.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // 18 is the stamp's 15 characters plus the 3 of ".db", the shortest tail a backup can
        // have; the substr calls below rely on it. The prefix also leaves out the "replaced"
        // files, which keeps them out of Write's trimming.
        if (name.size() < prefix.size() + 18 || name.rfind(prefix, 0) != 0 || it->path().extension() != ".db") continue;
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        // For save.backup-20261225-194005-2.db the prefix is 12 of 32 characters, so rest is the
        // 17 characters 20261225-194005-2: the stamp is the first 15 and the number starts at
        // index 16.
        const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 3);
        const std::string stamp = rest.substr(0, 15);
        const std::string when = ReadableStamp(stamp);
        int number = 1;
        if (rest.size() > 15) {
            if (rest[15] != '-' || rest.size() > 20 || rest.find_first_not_of("0123456789", 16) != std::string::npos)
                continue;
            number = std::stoi(rest.substr(16));
        }
        if (when.empty()) continue;
        found.push_back({{it->path(), when}, stamp, number});
    }
    // Within one second the numbers are compared as integers, so that 10 counts as newer than 9;
    // as text it would not.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
    });
    std::vector<SaveBackup> out;
    for (Found& f : found) out.push_back(std::move(f.backup));
    return out;
}

// Copies first and trims second, so a failed copy costs no older backup.
bool SaveBackups::Write(tb::SqliteStore& store, int64_t unixSeconds, std::string& error) {
    const fs::path to = Sibling("backup", unixSeconds);
    if (!store.BackupTo(to, error)) {
        error = "no backup of the save was written: " + error;
        return false;
    }
    ++written_;
    std::vector<SaveBackup> all = List();
    std::error_code ec;
    // List already includes the new file: with five backups before, it now returns six and the one
    // at index 5, the oldest, goes. A file that cannot be removed is passed over, and the next
    // Write tries it again.
    for (size_t i = kKeep; i < all.size(); ++i) fs::remove(all[i].file, ec);
    tb::Log::Info("save backup written: {}", to.string());
    return true;
}

// Play before SetStore is not counted.
void SaveBackups::Played(double seconds) {
    if (!store_) return;
    played_ += seconds;
    if (played_ < kEverySeconds) return;
    std::string error;
    // A failed copy is tried again a minute later, not ten.
    if (Write(*store_, int64_t(std::time(nullptr)), error)) {
        played_ = 0.0;
    } else {
        tb::Log::Warn("{}", error);
        // 600 - 60 = 540, so another 60 seconds of play reach the limit again.
        played_ = kEverySeconds - 60.0;
    }
}

int SaveBackups::ListCommand(std::string& message) const {
    const std::vector<SaveBackup> all = List();
    if (all.empty()) {
        message = "There are no backups of the save " + Quoted(save_) + " yet (one is written at every start).";
        return 0;
    }
    message = fmt::format("Backups of the save {} (newest first):\n", Quoted(save_));
    for (size_t i = 0; i < all.size(); ++i) {
        // Each backup is opened in turn, so a damaged one is shown as such but still keeps its
        // number.
        const SaveSummary s = SummarizeSave(all[i].file);
        message += fmt::format("  {}  {}  {}\n", i + 1, all[i].when,
                               s.ok ? Describe(s) : "damaged: " + s.error);
    }
    message += "Put one back with: tillbrook --restore N";
    return 0;
}

// True with movedTo empty means there was no save to move; callers test that before they mention
// or bring back the old one.
bool SaveBackups::MoveSaveAside(fs::path& movedTo, std::string& message) const {
    std::error_code ec;
    movedTo.clear();
    if (!fs::exists(save_, ec)) return true;
    if (tb::SqliteStore::InUse(save_)) {
        message = "The save " + Quoted(save_) + " is open in a running game; close the game first. Nothing was changed.";
        return false;
    }
    movedTo = Sibling("replaced", int64_t(std::time(nullptr)));
    fs::rename(save_, movedTo, ec);
    if (ec) {
        message = "The save " + Quoted(save_) + " could not be moved aside (" + ec.message() + "). Nothing was changed.";
        return false;
    }
    // Journals left behind would sit beside whatever file takes the save's name next, and the save
    // moved aside could lack changes held only in its -wal.
    for (const char* side : kSidecars) {
        const fs::path from = save_.string() + side;
        if (fs::exists(from, ec)) fs::rename(from, movedTo.string() + side, ec);
    }
    return true;
}

// Expects the save's place to have been cleared by MoveSaveAside.
bool SaveBackups::PutInPlace(const fs::path& from, bool rename, std::string& message) const {
    std::error_code ec;
    const fs::path part = save_.string() + ".part";
    if (rename) {
        fs::rename(from, save_, ec);
    } else {
        // The slow copy goes to a name of its own in the same folder and only a finished one is
        // renamed, so an interrupted copy never stands under the save's name.
        fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(part, save_, ec);
    }
    if (ec) {
        fs::remove(part, ec);
        message = "The file could not be put in the save's place (" + ec.message() + ").";
        return false;
    }
    return true;
}

// The chosen file is copied, not moved, so the backup stays in the list after it is restored.
int SaveBackups::RestoreCommand(int number, std::string& message) const {
    const std::vector<SaveBackup> all = List();
    if (number < 1 || size_t(number) > all.size()) {
        message = all.empty() ? "There are no backups of the save " + Quoted(save_) + "."
                              : fmt::format("There is no backup {}: the backups are numbered 1 to {} (see --backups).",
                                            number, all.size());
        return 1;
    }
    const SaveBackup& chosen = all[size_t(number) - 1];
    // Checked before the save is touched: a damaged backup must not push out a save that may still
    // work.
    const SaveSummary summary = SummarizeSave(chosen.file);
    if (!summary.ok) {
        message = fmt::format("Backup {} ({}) cannot be used: {}. Nothing was changed.", number, chosen.when,
                              summary.error);
        return 1;
    }
    fs::path aside;
    if (!MoveSaveAside(aside, message)) return 1;
    if (!PutInPlace(chosen.file, false, message)) {
        if (!aside.empty()) {
            std::error_code ec;
            fs::rename(aside, save_, ec);  // back as it was
        }
        return 1;
    }
    message = fmt::format("Backup {} from {} ({}) is the save now.", number, chosen.when, Describe(summary));
    if (!aside.empty()) message += "\nThe save it replaced was moved to " + Quoted(aside) + ".";
    return 0;
}

// Never overwrites: an existing target is refused before the save is opened.
int SaveBackups::ExportCommand(const fs::path& to, std::string& message) const {
    std::error_code ec;
    if (fs::exists(to, ec)) {
        message = "The file " + Quoted(to) + " already exists; choose another name. Nothing was written.";
        return 1;
    }
    if (!fs::exists(save_, ec)) {
        message = "There is no save at " + Quoted(save_) + " to copy.";
        return 1;
    }
    std::string error;
    std::unique_ptr<tb::SqliteStore> store = tb::SqliteStore::Open(save_, error);
    if (!store) {
        message = error;
        return 1;
    }
    if (!store->BackupTo(to, error)) {
        message = "The save could not be copied to " + Quoted(to) + ": " + error + ".";
        return 1;
    }
    // Closes the save before the copy is opened; the summary is read from the copy, so the message
    // tells what was really written.
    store.reset();
    const SaveSummary s = SummarizeSave(to);
    message = "The save (" + (s.ok ? Describe(s) : std::string("empty")) + ") was copied to " + Quoted(to) + ".";
    return 0;
}

int SaveBackups::ImportCommand(const fs::path& from, std::string& message) const {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        message = "The file " + Quoted(from) + (fs::exists(from, ec) ? " is not a regular file." : " does not exist.") +
                  " Nothing was changed.";
        return 1;
    }
    // A -wal file with content can hold changes not yet in the main file, and the copy below takes
    // the main file alone.
    if (fs::exists(from.string() + "-wal", ec) && fs::file_size(from.string() + "-wal", ec) > 0) {
        message = "The file " + Quoted(from) +
                  " is still open in a game or was not closed properly (it has a journal beside it); close that game "
                  "first. Nothing was changed.";
        return 1;
    }
    if (fs::exists(save_, ec) && tb::SqliteStore::InUse(save_)) {
        message = "The save " + Quoted(save_) + " is open in a running game; close the game first. Nothing was changed.";
        return 1;
    }
    // The copy is checked in the save's folder, so the file given is never
    // changed and a refused one leaves nothing behind.
    const fs::path checking = save_.string() + ".import";
    // The save's folder may not exist yet when a save is imported before the first game.
    fs::create_directories(save_.has_parent_path() ? save_.parent_path() : fs::path("."), ec);
    fs::copy_file(from, checking, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        message = "The file " + Quoted(from) + " could not be read (" + ec.message() + "). Nothing was changed.";
        return 1;
    }
    const SaveSummary summary = SummarizeSave(checking);
    if (!summary.ok) {
        std::string why = summary.error;
        // The checker names the copy; the player knows the file they gave.
        for (size_t at; (at = why.find(checking.string())) != std::string::npos;)
            why.replace(at, checking.string().size(), tb::Excerpt(from.string(), 200));
        fs::remove(checking, ec);
        for (const char* side : kSidecars) fs::remove(checking.string() + side, ec);
        message = "The file " + Quoted(from) + " is not a save of this game that can be used: " + why +
                  " Nothing was changed.";
        return 1;
    }
    fs::path aside;
    // The checked copy is already in the save's folder, so it is renamed into place. When the move
    // aside fails, PutInPlace does not run.
    if (!MoveSaveAside(aside, message) || !PutInPlace(checking, true, message)) {
        fs::remove(checking, ec);
        // aside is set even when the move itself failed. The save is then still in its place, and
        // the exists test leaves it alone.
        if (!aside.empty() && !fs::exists(save_, ec)) fs::rename(aside, save_, ec);
        return 1;
    }
    message = "The save from " + Quoted(from) + " (" + Describe(summary) + ") is the save now.";
    if (!aside.empty()) message += "\nThe save it replaced was moved to " + Quoted(aside) + ".";
    return 0;
}

std::string SaveBackups::NewestGoodBackupHint(const std::string& saveOption) const {
    const std::vector<SaveBackup> all = List();
    for (size_t i = 0; i < all.size(); ++i) {
        const SaveSummary s = SummarizeSave(all[i].file);
        if (!s.ok) continue;
        // The number counts the damaged backups skipped on the way: if the first is damaged and
        // the second good, the hint says --restore 2, which is how RestoreCommand counts.
        return fmt::format(
            "The newest good backup is from {} ({}): `tillbrook --restore {}{}` puts it back (the damaged save is kept "
            "beside it).",
            all[i].when, Describe(s), i + 1, saveOption);
    }
    return "";
}
