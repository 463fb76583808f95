// Saved keys and their text forms over the running game's store.
#include "core/PlayerPrefSave.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>

#include "platform/base/Log.h"
#include "platform/clock/DateTimeText.h"
#include "platform/store/KeyValueStore.h"

namespace {

using Kind = tb::ValueKind;
// The table keeps its bounds as doubles, which hold each 32-bit integer exactly, so comparing an
// int with them loses nothing.
constexpr double kIntMax = INT32_MAX;
// The longest countdown a save can hold: a week, far beyond any product,
// rain, auto-harvest or chest time.
constexpr double kMaxCountdown = 7 * 24 * 3600;
// Experience inside one level never comes near this (the largest need of a
// level is a few thousand).
constexpr double kMaxExperience = 1e6;
constexpr double kMaxLevel = 100000;
constexpr double kMaxMoney = DBL_MAX;

// Row for a number under a fixed name. Unless told otherwise it pulls a stray value to the nearer
// bound: a Music of 1.5 reads as 1.
constexpr SavedKey Simple(std::string_view name, Kind kind, double def, double min, double max,
                          OutOfRange outside = OutOfRange::Nearest) {
    return {name, kind, false, false, def, min, max, outside};
}
// The zero bounds are not consulted, since SoundValue lets plain text through before it compares.
constexpr SavedKey Text(std::string_view name) {
    return {name, Kind::Text, false, false, 0, 0, 0, OutOfRange::Default};
}
// Amounts are kept as text, but the money flag makes SoundValue check them like numbers, so a Gold
// of "-5" reads as 0.
constexpr SavedKey Money(std::string_view name, double def) {
    return {name, Kind::Text, false, true, def, 0, kMaxMoney, OutOfRange::Nearest};
}
// The row's default of 0 is a filler: readers of composite keys hand in their own fallback, such
// as -1 in GetDecoCurrent.
constexpr SavedKey Prefix(std::string_view name, Kind kind, double min = 0, double max = 0,
                          OutOfRange outside = OutOfRange::Nearest) {
    return {name, kind, true, false, 0, min, max, outside};
}

// Index of each simple key in the table, for the named accessors.
enum Row : size_t {
    kCountPlayGame,
    kGold,
    kGem,
    kTimeExit,
    kLevelCurrent,
    kExpCurrent,
    kFirstOder,
    kMusic,
    kSound,
    kVibration,
    kTimeTotalIdleDeco,
    kTimeSpinWheel,
    kIdMissionCurrent,
    kRainyTime,
    kAutoHarvestTime,
    kAllCutsomers,
    kChestTime,
    kUsername,
    kAllAdCount,
    kLanguage,
    kLeftHanded,
    kColorBlind,
    kUiScale,
    // Not a key: the index of the first prefix row, so a new simple key goes in above it here and
    // at the same place in the table.
    kFirstComposite,
};

// The save format. Names keep the save's own spelling ("FirstOder",
// "AllCutsomers"): existing saves hold them.
constexpr SavedKey kSavedKeys[] = {
    Simple("CountPlayGame", Kind::Int, 0, 0, kIntMax),
    Money("Gold", 400),
    Money("Gem", 10),
    Text("TimeExit"),
    Simple("LevelCurrent", Kind::Int, 1, 1, kMaxLevel),
    Simple("ExpCurrent", Kind::Float, 0, 0, kMaxExperience, OutOfRange::Default),
    Simple("FirstOder", Kind::Int, 0, 0, 1),
    Simple("Music", Kind::Float, 0.5, 0, 1),
    Simple("Sound", Kind::Float, 1, 0, 1),
    Simple("Vibration", Kind::Float, 1, 0, 1),
    Text("TimeTotalIdleDeco"),
    Text("TimeSpinWheel"),
    Simple("IdMissionCurrent", Kind::Int, 0, 0, kIntMax),
    Simple("RainyTime", Kind::Float, 0, 0, kMaxCountdown),
    Simple("AutoHarvestTime", Kind::Float, 0, 0, kMaxCountdown),
    Simple("AllCutsomers", Kind::Int, 0, 0, kIntMax),
    Simple("ChestTime", Kind::Float, 0, 0, kMaxCountdown),
    Text("Username"),
    Simple("AllAdCount", Kind::Int, 0, 0, kIntMax),
    // The language screen checks its own values (unknown ones read as 2).
    Simple("Language", Kind::Int, 2, INT32_MIN, kIntMax),
    // Player options of the settings popup.
    Simple("LeftHanded", Kind::Int, 0, 0, 1),
    Simple("ColorBlind", Kind::Int, 0, 0, 1),
    Simple("UiScale", Kind::Int, 100, 90, 130),
    // Composite keys: prefix + name, ids or a map position.
    Prefix("UnlockItem", Kind::Int, INT32_MIN, kIntMax),  // presence only
    Prefix("price", Kind::Float, 0, FLT_MAX),
    Prefix("TotalProduct", Kind::Int, 0, kIntMax),
    Prefix("OwnDeco", Kind::Int, INT32_MIN, kIntMax),  // presence only
    Prefix("TimeIdleDeco", Kind::Text),
    Prefix("DecoCurrent", Kind::Int, -1, kIntMax),
    Prefix("AdsDeco", Kind::Int, 0, kIntMax),
    Prefix("CountMission", Kind::Int, 0, kIntMax),
    Prefix("statusField", Kind::Text),
    Prefix("StatusItemOnField", Kind::Text),
    Prefix("TimeCooldown", Kind::Float, 0, kMaxCountdown),
    Prefix("statusAnimal", Kind::Text),
    Prefix("statusTree", Kind::Text),
    Prefix("timeGrow", Kind::Float, 0, kMaxCountdown),
    Prefix("statusProduct", Kind::Text),
};
// Catches a key added to only one of the two lists, since that shifts the border to the prefix
// rows. Neighbours such as Gold and Gem swapped in one list would still compile, so edit both
// together.
static_assert(kSavedKeys[kCountPlayGame].name == "CountPlayGame" && kSavedKeys[kChestTime].name == "ChestTime" &&
                  kSavedKeys[kLanguage].name == "Language" && kSavedKeys[kFirstComposite].composite &&
                  !kSavedKeys[kFirstComposite - 1].composite,
              "the rows of the simple keys follow the Row order");

const SavedKey& RowOf(Row row) {
    return kSavedKeys[row];
}

tb::KeyValueStore* Store() {
    return tb::KeyValueStore::Current();
}

// The store to write to, or null with a log line: the write is dropped.
tb::KeyValueStore* StoreForWrite(std::string_view key) {
    tb::KeyValueStore* store = Store();
    if (!store) tb::Log::Warn("No save store is running; '{}' was not saved.", key);
    return store;
}

// Unsound values already reported, by key, with the value reported: a
// value read every frame is logged once, not every frame. Forgotten when
// the key is written or another store starts.
struct Reports {
    uint64_t storeGeneration = 0;
    std::map<std::string, std::string, std::less<>> byKey;
};
Reports& Reported() {
    static Reports reports;
    const uint64_t generation = tb::KeyValueStore::CurrentGeneration();
    // Generations are compared, not addresses, since a new store may be placed where the old one
    // was.
    if (reports.storeGeneration != generation) {
        reports.byKey.clear();
        reports.storeGeneration = generation;
    }
    return reports;
}
// True the first time this value of this key is reported.
bool FirstReport(std::string_view key, const std::string& value) {
    auto& byKey = Reported().byKey;
    auto it = byKey.find(key);
    if (it != byKey.end() && it->second == value) return false;
    byKey.insert_or_assign(std::string(key), value);
    return true;
}
// Called on each write, so a bad value that comes back afterwards is reported anew.
void Forget(std::string_view key) {
    auto& byKey = Reported().byKey;
    if (auto it = byKey.find(key); it != byKey.end()) byKey.erase(it);
}

// A read number made sound, with the log line when it was not.
template <typename T>
T Checked(const SavedKey* row, std::string_view key, T value, T fallback) {
    // A key without a row in the table has no known range and is taken as read.
    if (!row) return value;
    const double sound = SoundValue(*row, double(value), double(fallback));
    // int and float convert to double without loss, so equal means nothing was changed. A NaN
    // equals nothing, itself included, and goes on to the report.
    if (sound == double(value)) return value;
    const std::string raw = fmt::format("{}", value);
    const T result = static_cast<T>(sound);
    if (FirstReport(key, raw))
        tb::Log::Warn("Save key '{}' holds {}, which cannot be; reading {} instead.", key, raw, result);
    return result;
}

// A missing key gives the fallback unchecked; a stored value goes through the row's range, so a
// LevelCurrent of 0 reads as 1 and a UiScale of 150 as 130.
int ReadInt(const SavedKey* row, std::string_view key, int fallback) {
    auto* store = Store();
    if (!store) return fallback;
    const auto value = store->GetInt(key);
    return value ? Checked<int>(row, key, *value, fallback) : fallback;
}

// Same path as ReadInt, but the ExpCurrent row picks the fallback instead of the nearer bound, so
// 2000000 reads as 0, not as 1000000.
float ReadFloat(const SavedKey* row, std::string_view key, float fallback) {
    auto* store = Store();
    if (!store) return fallback;
    const auto value = store->GetFloat(key);
    return value ? Checked<float>(row, key, *value, fallback) : fallback;
}

// A missing entry or a text that is not a number gives the fallback, while a number out of range
// goes to the nearer bound. For Gold, "abc" reads as 400 and "-5" as 0.
double ReadMoney(const SavedKey* row, std::string_view key, double fallback) {
    auto* store = Store();
    if (!store) return fallback;
    const auto text = store->GetText(key);
    if (!text) return fallback;
    const auto value = ParseMoneyText(*text);
    if (!value) {
        // The text stays as it is: only a real change of the amount replaces it.
        if (FirstReport(key, *text))
            tb::Log::Warn("Save key '{}' holds \"{}\", which is not an amount; reading {} instead.", key,
                          LogExcerpt(*text), MoneyText(fallback));
        return fallback;
    }
    return Checked<double>(row, key, *value, fallback);
}

void WriteInt(std::string_view key, int value) {
    if (auto* store = StoreForWrite(key)) {
        Forget(key);
        store->SetInt(key, value);
    }
}

// Writes the value as given; the range is applied on reading, so a Music of 2 is stored as 2 and
// read back as 1.
void WriteFloat(std::string_view key, float value) {
    if (auto* store = StoreForWrite(key)) {
        Forget(key);
        store->SetFloat(key, value);
    }
}

void WriteText(std::string_view key, std::string_view value) {
    if (auto* store = StoreForWrite(key)) {
        Forget(key);
        store->SetText(key, value);
    }
}

// Sums of saved counters saturate instead of overflowing.
int Add(int a, int b) {
    // The sum is taken in 64 bits, where two ints cannot overflow, and only then cut: 2147483647 +
    // 1 stays 2147483647.
    const int64_t sum = int64_t(a) + b;
    return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string Key(std::string_view prefix, int id) {
    return fmt::format("{}{}", prefix, id);
}
// DecoKey("OwnDeco", 1, 23) gives "OwnDeco1number23". The word between the two numbers keeps it
// apart from "OwnDeco12number3".
std::string DecoKey(std::string_view prefix, int id, int number) {
    return fmt::format("{}{}number{}", prefix, id, number);
}

}  // namespace

// ---- The saved-key table ----------------------------------------------------

std::span<const SavedKey> SavedKeys() {
    return kSavedKeys;
}

const SavedKey* FindSavedKey(std::string_view key) {
    // The first match wins, so a prefix that is the start of another name has to stand below that
    // name. A composite row needs at least one more character: "price" alone finds nothing.
    for (const SavedKey& row : kSavedKeys) {
        if (row.composite ? key.starts_with(row.name) && key.size() > row.name.size() : key == row.name)
            return &row;
    }
    return nullptr;
}

// NaN and infinities take the fallback before the range is looked at. Otherwise a NaN, which fails
// both comparisons, could come out as row.max.
double SoundValue(const SavedKey& row, double value, double fallback) {
    if (row.kind == Kind::Text && !row.money) return value;
    // No amount, time or count is infinite.
    if (!std::isfinite(value)) return fallback;
    if (value >= row.min && value <= row.max) return value;
    if (row.outside == OutOfRange::Default) return fallback;
    return value < row.min ? row.min : row.max;
}

// Makes a stored text fit for one quoted log line. The limit counts bytes read, and an escaped
// byte takes four characters, so the result can be longer than limit.
std::string LogExcerpt(std::string_view text, size_t limit) {
    size_t end = std::min(text.size(), limit);
    // Never cut a UTF-8 sequence in two.
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string out;
    for (size_t i = 0; i < end; ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '"')
            out += fmt::format("\\x{:02x}", c);
        else
            out += char(c);
    }
    if (end < text.size()) out += "...";
    return out;
}

// ---- Text forms -----------------------------------------------------------

std::string MoneyText(double value) {
    // Also turns -0.0, which equals 0, into "0" rather than "-0".
    if (!std::isfinite(value) || value == 0) return "0";
    // Fifteen digits drop the noise of binary fractions: 0.1 + 0.2 is saved as "0.3". The largest
    // double becomes "1.79769313486232e+308", which is past the limit, and takes the shortest
    // exact form instead.
    std::string text = fmt::format("{:.15g}", value);
    // Near the largest double, 15 digits can round up past it.
    if (!ParseMoneyText(text)) text = fmt::format("{}", value);
    return text;
}

std::optional<double> ParseMoneyText(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "12abc" stops before the end, "1e400" is out of range and "inf" parses but is not finite;
    // each of them gives no value.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

// Takes the words in any case but only whole: "TRUE" is read, " true" with a space and "1" are
// not.
std::optional<bool> ParseBoolText(std::string_view text) {
    auto equals = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        // tolower is undefined for most negative values, hence the casts to unsigned char.
        for (size_t i = 0; i < text.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) !=
                std::tolower(static_cast<unsigned char>(word[i])))
                return false;
        return true;
    };
    if (equals("true")) return true;
    if (equals("false")) return false;
    return std::nullopt;
}

std::string PositionText(float coordinate) {
    // Both zeros share one text, since -0.0 would otherwise print as "-0" and lead to a different
    // key.
    if (coordinate == 0) return "0";
    return fmt::format("{:.7g}", coordinate);
}

// Appends x and z with nothing between them: ("timeGrow", 1.5, -2) gives "timeGrow1.5-2". Stored
// keys depend on this exact form, so changing it would leave their values unfound.
std::string PositionKey(std::string_view baseKey, float x, float z) {
    std::string key(baseKey);
    key += PositionText(x);
    key += PositionText(z);
    return key;
}

// ---- Plain access ---------------------------------------------------------

bool PlayerPrefSave::HasKey(std::string_view key) {
    auto* store = Store();
    return store && store->HasKey(key);
}

// Looks the row up by name, so a key built by a caller gets the same range check as the named
// accessors.
int PlayerPrefSave::GetInt(std::string_view key, int defaultValue) {
    return ReadInt(FindSavedKey(key), key, defaultValue);
}

void PlayerPrefSave::SetInt(std::string_view key, int value) {
    WriteInt(key, value);
}

float PlayerPrefSave::GetFloat(std::string_view key, float defaultValue) {
    return ReadFloat(FindSavedKey(key), key, defaultValue);
}

void PlayerPrefSave::SetFloat(std::string_view key, float value) {
    WriteFloat(key, value);
}

std::string PlayerPrefSave::GetString(std::string_view key, std::string_view defaultValue) {
    auto* store = Store();
    return store ? store->GetText(key, defaultValue) : std::string(defaultValue);
}

void PlayerPrefSave::SetString(std::string_view key, std::string_view value) {
    WriteText(key, value);
}

double PlayerPrefSave::GetMoney(std::string_view key, double defaultValue) {
    return ReadMoney(FindSavedKey(key), key, defaultValue);
}

void PlayerPrefSave::SetMoney(std::string_view key, double value) {
    // Leaves the last saved amount in place. MoneyText would turn the value into "0" and wipe the
    // balance.
    if (!std::isfinite(value)) {
        tb::Log::Error("Refused to save the amount {} under '{}'.", value, key);
        return;
    }
    SetString(key, MoneyText(value));
}

// Looks for keys, not for values, so a balance of 0 counts as progress while saved settings do
// not. DataManager::Awake asks this to tell a new game from a lost start count.
bool PlayerPrefSave::HoldsProgress() {
    auto* store = Store();
    if (!store) return false;
    for (Row row : {kGold, kGem, kLevelCurrent, kExpCurrent, kIdMissionCurrent})
        if (store->HasKey(RowOf(row).name)) return true;
    for (const std::string& key : store->Keys())
        if (key.starts_with("CountMission")) return true;
    return false;
}

// Empty text stands for an unknown moment; a caller has to check for it before saving, as
// SetTimeIdleDeco does.
std::string PlayerPrefSave::NowText() {
    tb::Clock* clock = tb::Clock::Current();
    if (!clock) {
        tb::Log::Warn("No clock is running; the current moment is unknown.");
        return "";
    }
    return tb::FormatDateTime(clock->Now());
}

std::optional<tb::DateTime> PlayerPrefSave::ReadDateTime(std::string_view text) {
    // No text is taken as nothing saved and passes without a warning; a text that fails to parse
    // is logged on each call.
    if (text.empty()) return std::nullopt;
    auto moment = tb::ParseDateTime(text);
    if (!moment) tb::Log::Warn("Saved date-time '{}' is not a moment; ignoring it.", text);
    return moment;
}

void PlayerPrefSave::Flush() {
    if (auto* store = Store()) store->Flush();
}

// ---- Simple keys ----------------------------------------------------------

namespace {
// Takes the row by index, without the search by name, and lets its default serve for a missing
// key.
int IntOf(Row row) {
    const SavedKey& r = RowOf(row);
    return ReadInt(&r, r.name, int(r.defaultValue));
}
float FloatOf(Row row) {
    const SavedKey& r = RowOf(row);
    return ReadFloat(&r, r.name, float(r.defaultValue));
}
double MoneyOf(Row row) {
    const SavedKey& r = RowOf(row);
    return ReadMoney(&r, r.name, r.defaultValue);
}
std::string TextOf(Row row) {
    return PlayerPrefSave::GetString(RowOf(row).name, "");
}
}  // namespace

int PlayerPrefSave::CountPlayGame() {
    return IntOf(kCountPlayGame);
}
void PlayerPrefSave::SetCountPlayGame(int value) {
    SetInt(RowOf(kCountPlayGame).name, value);
}
double PlayerPrefSave::Gold() {
    return MoneyOf(kGold);
}
void PlayerPrefSave::SetGold(double value) {
    SetMoney(RowOf(kGold).name, value);
}
// A missing entry reads as 10, the row's default, while DataManager::Awake gives a new game 5.
double PlayerPrefSave::Gem() {
    return MoneyOf(kGem);
}
void PlayerPrefSave::SetGem(double value) {
    SetMoney(RowOf(kGem).name, value);
}
std::string PlayerPrefSave::TimeExit() {
    return TextOf(kTimeExit);
}
void PlayerPrefSave::SetTimeExit(std::string_view value) {
    SetString(RowOf(kTimeExit).name, value);
}
int PlayerPrefSave::LevelCurrent() {
    return IntOf(kLevelCurrent);
}
void PlayerPrefSave::SetLevelCurrent(int value) {
    SetInt(RowOf(kLevelCurrent).name, value);
}
float PlayerPrefSave::ExpCurrent() {
    return FloatOf(kExpCurrent);
}
void PlayerPrefSave::SetExpCurrent(float value) {
    SetFloat(RowOf(kExpCurrent).name, value);
}
int PlayerPrefSave::FirstOder() {
    return IntOf(kFirstOder);
}
void PlayerPrefSave::SetFirstOder(int value) {
    SetInt(RowOf(kFirstOder).name, value);
}
float PlayerPrefSave::Music() {
    return FloatOf(kMusic);
}
void PlayerPrefSave::SetMusic(float value) {
    SetFloat(RowOf(kMusic).name, value);
}
float PlayerPrefSave::Sound() {
    return FloatOf(kSound);
}
void PlayerPrefSave::SetSound(float value) {
    SetFloat(RowOf(kSound).name, value);
}
float PlayerPrefSave::Vibration() {
    return FloatOf(kVibration);
}
void PlayerPrefSave::SetVibration(float value) {
    SetFloat(RowOf(kVibration).name, value);
}
std::string PlayerPrefSave::TimeTotalIdleDeco() {
    return TextOf(kTimeTotalIdleDeco);
}
void PlayerPrefSave::SetTimeTotalIdleDeco(std::string_view value) {
    SetString(RowOf(kTimeTotalIdleDeco).name, value);
}
std::string PlayerPrefSave::TimeSpinWheel() {
    return TextOf(kTimeSpinWheel);
}
void PlayerPrefSave::SetTimeSpinWheel(std::string_view value) {
    SetString(RowOf(kTimeSpinWheel).name, value);
}
int PlayerPrefSave::IdMissionCurrent() {
    return IntOf(kIdMissionCurrent);
}
void PlayerPrefSave::SetIdMissionCurrent(int value) {
    SetInt(RowOf(kIdMissionCurrent).name, value);
}
// Capped at a week of seconds: 700000 reads as 604800. The same holds for AutoHarvestTime and
// ChestTime.
float PlayerPrefSave::RainyTime() {
    return FloatOf(kRainyTime);
}
void PlayerPrefSave::SetRainyTime(float value) {
    SetFloat(RowOf(kRainyTime).name, value);
}
float PlayerPrefSave::AutoHarvestTime() {
    return FloatOf(kAutoHarvestTime);
}
void PlayerPrefSave::SetAutoHarvestTime(float value) {
    SetFloat(RowOf(kAutoHarvestTime).name, value);
}
int PlayerPrefSave::AllCutsomers() {
    return IntOf(kAllCutsomers);
}
void PlayerPrefSave::SetAllCutsomers(int value) {
    SetInt(RowOf(kAllCutsomers).name, value);
}
float PlayerPrefSave::ChestTime() {
    return FloatOf(kChestTime);
}
void PlayerPrefSave::SetChestTime(float value) {
    SetFloat(RowOf(kChestTime).name, value);
}

// ---- Keyed operations -----------------------------------------------------

void PlayerPrefSave::UnlockItem(std::string_view nameItem) {
    // The 1 is only a marker: CheckUnlockItem looks for the key, so writing 0 here would not lock
    // the item again.
    SetInt(fmt::format("UnlockItem{}", nameItem), 1);
}
bool PlayerPrefSave::CheckUnlockItem(std::string_view nameItem) {
    return HasKey(fmt::format("UnlockItem{}", nameItem));
}

void PlayerPrefSave::SavePrice(std::string_view nameItem, float priceChange) {
    SetFloat(fmt::format("price{}", nameItem), priceChange);
}

float PlayerPrefSave::GetPrice(std::string_view nameItem, float priceOrigin) {
    const std::string key = fmt::format("price{}", nameItem);
    // The first query fixes the price in the save; from then on a different priceOrigin does not
    // replace it, only SavePrice does.
    if (!HasKey(key)) SetFloat(key, priceOrigin);
    return GetFloat(key, priceOrigin);
}

void PlayerPrefSave::ChangeTotalProduct(int idProduct, int count) {
    const std::string key = Key("TotalProduct", idProduct);
    // A negative count lowers the total: 5 with -2 gives 3. Without a stored total the sum starts
    // from 0.
    SetInt(key, Add(GetInt(key, 0), count));
}
int PlayerPrefSave::GetTotalProduct(int idProduct) {
    return GetInt(Key("TotalProduct", idProduct), 0);
}

bool PlayerPrefSave::CheckOwnDeco(int id, int number) {
    return HasKey(DecoKey("OwnDeco", id, number));
}
void PlayerPrefSave::UnlockDeco(int id, int number) {
    SetInt(DecoKey("OwnDeco", id, number), 1);
}

void PlayerPrefSave::SetTimeIdleDeco(int id, int number) {
    const std::string now = NowText();
    // Saving the empty text would erase the earlier moment.
    if (now.empty()) return;  // no clock: logged by NowText
    SetString(DecoKey("TimeIdleDeco", id, number), now);
}
std::string PlayerPrefSave::GetTimeSaveIdleDeco(int id, int number) {
    return GetString(DecoKey("TimeIdleDeco", id, number), "");
}

void PlayerPrefSave::SetDecoCurrent(int id, int number) {
    SetInt(Key("DecoCurrent", id), number);
}
int PlayerPrefSave::GetDecoCurrent(int id) {
    // -1 stands for no entry, apart from a stored 0; the DecoCurrent row allows it as its lowest
    // value.
    return GetInt(Key("DecoCurrent", id), -1);
}

void PlayerPrefSave::SaveAdsDeco(int id, int number) {
    const std::string key = DecoKey("AdsDeco", id, number);
    SetInt(key, Add(GetInt(key, 0), 1));
}
int PlayerPrefSave::GetAdsDeco(int id, int number) {
    return GetInt(DecoKey("AdsDeco", id, number), 0);
}

int PlayerPrefSave::GetCountMission(int idMission) {
    return GetInt(Key("CountMission", idMission), 0);
}
// Adds to the saved count instead of replacing it: 3 saved and a count of 2 give 5, held at the
// int limit by Add.
void PlayerPrefSave::SetCountMission(int idMission, int count) {
    const std::string key = Key("CountMission", idMission);
    SetInt(key, Add(GetInt(key, 0), count));
}

// ---- Service keys ---------------------------------------------------------

std::string PlayerPrefSave::Username() {
    return TextOf(kUsername);
}
void PlayerPrefSave::SetUsername(std::string_view value) {
    SetString(RowOf(kUsername).name, value);
    // Only this setter and SetAllAdCount flush at once.
    Flush();
}
bool PlayerPrefSave::LeftHanded() {
    // The row's range turns other numbers into 0 or 1 first: a stored 7 counts as on, -1 as off.
    return IntOf(kLeftHanded) == 1;
}
void PlayerPrefSave::SetLeftHanded(bool on) {
    SetInt(RowOf(kLeftHanded).name, on ? 1 : 0);
}
bool PlayerPrefSave::ColorBlind() {
    return IntOf(kColorBlind) == 1;
}
void PlayerPrefSave::SetColorBlind(bool on) {
    SetInt(RowOf(kColorBlind).name, on ? 1 : 0);
}
int PlayerPrefSave::UiScale() {
    return IntOf(kUiScale);
}
void PlayerPrefSave::SetUiScale(int percent) {
    // Repeats the bounds of the UiScale row, so what is written reads back unchanged; change both
    // places together.
    SetInt(RowOf(kUiScale).name, percent < 90 ? 90 : percent > 130 ? 130 : percent);
}

int PlayerPrefSave::AllAdCount() {
    return IntOf(kAllAdCount);
}
void PlayerPrefSave::SetAllAdCount(int value) {
    SetInt(RowOf(kAllAdCount).name, value);
    Flush();
}
