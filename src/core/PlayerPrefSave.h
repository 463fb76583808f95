// The saved state: the static accessor over the running game's save store
// (tb::KeyValueStore::Current()), one property per saved key, the keyed
// operations, and the text forms of money, truth values, statuses,
// moments and map positions.
//
// Nothing is cached: every read goes to the store and every change is
// written at once. With no store running, reads give the defaults and
// writes are dropped with a log line.
//
// Every saved key is one row of the saved-key table (SavedKeys()): its name
// as the save spells it, kind, default and the range of sound values. A
// number read outside its range (a negative level, an infinite countdown)
// reads as the nearest sound value, or the default where no nearest value
// makes sense, with one log line per key and value; the stored value stays
// as it is until the game writes the key again.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/GameEnums.h"
#include "platform/clock/Clock.h"
#include "platform/store/KeyValueStore.h"

// ---- The saved-key table ----------------------------------------------------

// What a number outside its range reads as.
enum class OutOfRange : uint8_t {
    Nearest,  // the nearer end of the range
    Default,  // the key's default
};

struct SavedKey {
    std::string_view name;  // the key, or its prefix when composite
    tb::ValueKind kind;     // money is text
    bool composite;         // followed by ids, a name or a map position
    bool money;             // text holding an amount
    double defaultValue;    // numbers and money (composite keys: the callers give it)
    // Sound values of numbers and money; non-finite numbers always read as
    // the default.
    double min;
    double max;
    OutOfRange outside;
};

// Every saved key, simple keys first.
std::span<const SavedKey> SavedKeys();
// The row for a key: a simple key by its whole name, otherwise the
// composite key whose prefix it starts with; null for keys of no row.
const SavedKey* FindSavedKey(std::string_view key);
// The number read for a value under a row: itself when sound, else the
// nearest sound value or the fallback (see the row).
double SoundValue(const SavedKey& row, double value, double fallback);
// At most `limit` bytes of a text for a log line, control bytes escaped
// (\xNN) and "..." where it was cut.
std::string LogExcerpt(std::string_view text, size_t limit = 40);

// ---- Text forms -----------------------------------------------------------

// Money: general format, up to 15 significant digits, exponent only from
// 1e15 up (400 -> "400", 0.1 + 0.2 -> "0.3", 1e15 -> "1e+15"); negative
// zero writes "0". Not for NaN or infinities (they write "0"). An amount
// whose 15-digit form would not read back (near the largest double, where
// rounding up overflows) is written in the shortest form that does.
std::string MoneyText(double value);
// The whole text as a finite number; none for anything else (empty,
// spaces, trailing characters, "nan", "inf", out of range).
std::optional<double> ParseMoneyText(std::string_view text);

// "True" / "False"; read back case-insensitively. None for other texts.
std::string BoolText(bool value);
std::optional<bool> ParseBoolText(std::string_view text);

// A map coordinate: general format, at most 7 significant digits, '.' as
// separator, no trailing zeros (10 -> "10", -2.5 -> "-2.5", 0.1f -> "0.1").
// Negative zero writes "0", so facilities at -0 and 0 share their keys.
std::string PositionText(float coordinate);
// Base key, then X, then Z, with nothing between:
// PositionKey("statusField", 10, -2.5f) == "statusField10-2.5".
std::string PositionKey(std::string_view baseKey, float x, float z);

// A status saved by its declared name ("" for a value outside the table).
template <typename E, size_t N>
std::string StatusText(E value, const std::array<std::string_view, N>& names) {
    return std::string(EnumName(value, names));
}
// Reads a saved status: none for "" (keep the built-in status); a name
// that matches nothing (case-sensitive) reads as the value 0.
// ParseStatusText<StatusField>(text, kStatusFieldNames).
template <typename E, size_t N>
std::optional<E> ParseStatusText(std::string_view text, const std::array<std::string_view, N>& names) {
    if (text.empty()) return std::nullopt;
    E value{};
    if (!EnumFromName(text, names, value)) value = static_cast<E>(0);
    return value;
}

// ---- The accessor -----------------------------------------------------------

class PlayerPrefSave {
public:
    PlayerPrefSave() = delete;

    // Simple keys, named after them (defaults in brackets).
    static int CountPlayGame();  // [0] game starts so far
    static void SetCountPlayGame(int value);
    static double Gold();  // [400] money text
    static void SetGold(double value);
    static double Gem();  // [10] money text
    static void SetGem(double value);
    static std::string TimeExit();  // [""] date-time text
    static void SetTimeExit(std::string_view value);
    static int LevelCurrent();  // [1]
    static void SetLevelCurrent(int value);
    static float ExpCurrent();  // [0]
    static void SetExpCurrent(float value);
    static int FirstOder();  // [0]
    static void SetFirstOder(int value);
    static float Music();  // [0.5]
    static void SetMusic(float value);
    static float Sound();  // [1]
    static void SetSound(float value);
    static float Vibration();  // [1]
    static void SetVibration(float value);
    static std::string TimeTotalIdleDeco();  // [""] date-time text
    static void SetTimeTotalIdleDeco(std::string_view value);
    static std::string TimeSpinWheel();  // [""] date-time text; "" = free spin available
    static void SetTimeSpinWheel(std::string_view value);
    static int IdMissionCurrent();  // [0]
    static void SetIdMissionCurrent(int value);
    static float RainyTime();  // [0] seconds
    static void SetRainyTime(float value);
    static float AutoHarvestTime();  // [0] seconds
    static void SetAutoHarvestTime(float value);
    static int AllCutsomers();  // [0]
    static void SetAllCutsomers(int value);
    static float ChestTime();  // [0] seconds
    static void SetChestTime(float value);

    // Unlock points ("UnlockItem" + name, presence only; "price" + name).
    static void UnlockItem(std::string_view nameItem);
    static bool CheckUnlockItem(std::string_view nameItem);
    static void SavePrice(std::string_view nameItem, float priceChange);
    // Stores priceOrigin first when nothing is stored, then returns the stored price.
    static float GetPrice(std::string_view nameItem, float priceOrigin);

    // Stock ("TotalProduct" + id); count may be negative, no bound applied.
    static void ChangeTotalProduct(int idProduct, int count);
    static int GetTotalProduct(int idProduct);

    // Decorations ("OwnDeco"/"TimeIdleDeco"/"AdsDeco" + id + "number" + number, "DecoCurrent" + id).
    static bool CheckOwnDeco(int id, int number);
    static void UnlockDeco(int id, int number);
    // Writes the clock's current moment as date-time text.
    static void SetTimeIdleDeco(int id, int number);
    static std::string GetTimeSaveIdleDeco(int id, int number);
    static void SetDecoCurrent(int id, int number);
    static int GetDecoCurrent(int id);            // [-1]
    static void SaveAdsDeco(int id, int number);  // adds 1
    static int GetAdsDeco(int id, int number);

    // Missions ("CountMission" + id); SetCountMission adds to the progress.
    static int GetCountMission(int idMission);
    static void SetCountMission(int idMission, int count);

    // Keys of the ad service; every write also flushes the store.
    static std::string Username();  // [""]
    static void SetUsername(std::string_view value);
    // Player options: the left-handed layout, marks that do not rely on
    // colour alone, and the interface's size in percent (90..130).
    static bool LeftHanded();  // [false]
    static void SetLeftHanded(bool on);
    static bool ColorBlind();  // [false]
    static void SetColorBlind(bool on);
    static int UiScale();  // [100]
    static void SetUiScale(int percent);
    static int AllAdCount();  // [0]
    static void SetAllAdCount(int value);

    // Plain access for position-keyed and other composite keys.
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static void SetString(std::string_view key, std::string_view value);
    // Money text under a key: a text that is not a number reads as the
    // default (logged); NaN and infinities are not written (logged).
    static double GetMoney(std::string_view key, double defaultValue);
    static void SetMoney(std::string_view key, double value);

    // The clock's current moment as date-time text; "" (logged) with no clock.
    static std::string NowText();
    // A saved date-time text as a moment: none for "" and, with a log line,
    // for a text that is not a date-time.
    static std::optional<tb::DateTime> ReadDateTime(std::string_view text);

    // True when the save holds any progress: gold, gems, level, experience
    // or a mission. Only a save without any is a new game.
    static bool HoldsProgress();

    // Forces everything written so far to disk.
    static void Flush();
};
