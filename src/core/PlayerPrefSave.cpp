// Saved keys and their text forms over the running game's store.
#include "core/PlayerPrefSave.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/clock/DateTimeText.h"
#include "platform/store/KeyValueStore.h"

namespace {

tb::KeyValueStore* Store() {
    return tb::KeyValueStore::Current();
}

// The store to write to, or null with a log line: the write is dropped.
tb::KeyValueStore* StoreForWrite(std::string_view key) {
    tb::KeyValueStore* store = Store();
    if (!store) tb::Log::Warn("No save store is running; '{}' was not saved.", key);
    return store;
}

// Sums of saved counters saturate instead of overflowing.
int Add(int a, int b) {
    const int64_t sum = int64_t(a) + b;
    return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string Key(std::string_view prefix, int id) {
    return fmt::format("{}{}", prefix, id);
}
std::string DecoKey(std::string_view prefix, int id, int number) {
    return fmt::format("{}{}number{}", prefix, id, number);
}

}  // namespace

// ---- Text forms -----------------------------------------------------------

std::string MoneyText(double value) {
    if (!std::isfinite(value) || value == 0) return "0";
    std::string text = fmt::format("{:.15g}", value);
    // Near the largest double, rounding to 15 digits overflows ("1.79769313486232e+308"
    // reads as infinity): such an amount is written exactly instead.
    if (!ParseMoneyText(text)) text = fmt::format("{:.17g}", value);
    return text;
}

std::optional<double> ParseMoneyText(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

std::optional<bool> ParseBoolText(std::string_view text) {
    auto equals = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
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
    if (coordinate == 0) return "0";
    return fmt::format("{:.7g}", coordinate);
}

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

int PlayerPrefSave::GetInt(std::string_view key, int defaultValue) {
    auto* store = Store();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

void PlayerPrefSave::SetInt(std::string_view key, int value) {
    if (auto* store = StoreForWrite(key)) store->SetInt(key, value);
}

float PlayerPrefSave::GetFloat(std::string_view key, float defaultValue) {
    auto* store = Store();
    return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

void PlayerPrefSave::SetFloat(std::string_view key, float value) {
    if (auto* store = StoreForWrite(key)) store->SetFloat(key, value);
}

std::string PlayerPrefSave::GetString(std::string_view key, std::string_view defaultValue) {
    auto* store = Store();
    return store ? store->GetText(key, defaultValue) : std::string(defaultValue);
}

void PlayerPrefSave::SetString(std::string_view key, std::string_view value) {
    if (auto* store = StoreForWrite(key)) store->SetText(key, value);
}

double PlayerPrefSave::GetMoney(std::string_view key, double defaultValue) {
    auto* store = Store();
    if (!store) return defaultValue;
    const auto text = store->GetText(key);
    if (!text) return defaultValue;
    if (auto value = ParseMoneyText(*text)) return *value;
    tb::Log::Warn("Save key '{}' holds '{}', which is not an amount; reading {} instead.", key, *text,
                  MoneyText(defaultValue));
    return defaultValue;
}

void PlayerPrefSave::SetMoney(std::string_view key, double value) {
    if (!std::isfinite(value)) {
        tb::Log::Error("Refused to save the amount {} under '{}'.", value, key);
        return;
    }
    SetString(key, MoneyText(value));
}

std::string PlayerPrefSave::NowText() {
    tb::Clock* clock = tb::Clock::Current();
    if (!clock) {
        tb::Log::Warn("No clock is running; the current moment is unknown.");
        return "";
    }
    return tb::FormatDateTime(clock->Now());
}

std::optional<tb::DateTime> PlayerPrefSave::ReadDateTime(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto moment = tb::ParseDateTime(text);
    if (!moment) tb::Log::Warn("Saved date-time '{}' is not a moment; ignoring it.", text);
    return moment;
}

void PlayerPrefSave::Flush() {
    if (auto* store = Store()) store->Flush();
}

// ---- Simple keys ----------------------------------------------------------

int PlayerPrefSave::CountPlayGame() {
    return GetInt("CountPlayGame", 0);
}
void PlayerPrefSave::SetCountPlayGame(int value) {
    SetInt("CountPlayGame", value);
}
double PlayerPrefSave::Gold() {
    return GetMoney("Gold", 400);
}
void PlayerPrefSave::SetGold(double value) {
    SetMoney("Gold", value);
}
double PlayerPrefSave::Gem() {
    return GetMoney("Gem", 10);
}
void PlayerPrefSave::SetGem(double value) {
    SetMoney("Gem", value);
}
std::string PlayerPrefSave::TimeExit() {
    return GetString("TimeExit", "");
}
void PlayerPrefSave::SetTimeExit(std::string_view value) {
    SetString("TimeExit", value);
}
int PlayerPrefSave::LevelCurrent() {
    return GetInt("LevelCurrent", 1);
}
void PlayerPrefSave::SetLevelCurrent(int value) {
    SetInt("LevelCurrent", value);
}
float PlayerPrefSave::ExpCurrent() {
    return GetFloat("ExpCurrent", 0);
}
void PlayerPrefSave::SetExpCurrent(float value) {
    SetFloat("ExpCurrent", value);
}
int PlayerPrefSave::FirstOder() {
    return GetInt("FirstOder", 0);
}
void PlayerPrefSave::SetFirstOder(int value) {
    SetInt("FirstOder", value);
}
float PlayerPrefSave::Music() {
    return GetFloat("Music", 0.5f);
}
void PlayerPrefSave::SetMusic(float value) {
    SetFloat("Music", value);
}
float PlayerPrefSave::Sound() {
    return GetFloat("Sound", 1);
}
void PlayerPrefSave::SetSound(float value) {
    SetFloat("Sound", value);
}
float PlayerPrefSave::Vibration() {
    return GetFloat("Vibration", 1);
}
void PlayerPrefSave::SetVibration(float value) {
    SetFloat("Vibration", value);
}
std::string PlayerPrefSave::TimeTotalIdleDeco() {
    return GetString("TimeTotalIdleDeco", "");
}
void PlayerPrefSave::SetTimeTotalIdleDeco(std::string_view value) {
    SetString("TimeTotalIdleDeco", value);
}
std::string PlayerPrefSave::TimeSpinWheel() {
    return GetString("TimeSpinWheel", "");
}
void PlayerPrefSave::SetTimeSpinWheel(std::string_view value) {
    SetString("TimeSpinWheel", value);
}
int PlayerPrefSave::IdMissionCurrent() {
    return GetInt("IdMissionCurrent", 0);
}
void PlayerPrefSave::SetIdMissionCurrent(int value) {
    SetInt("IdMissionCurrent", value);
}
float PlayerPrefSave::RainyTime() {
    return GetFloat("RainyTime", 0);
}
void PlayerPrefSave::SetRainyTime(float value) {
    SetFloat("RainyTime", value);
}
float PlayerPrefSave::AutoHarvestTime() {
    return GetFloat("AutoHarvestTime", 0);
}
void PlayerPrefSave::SetAutoHarvestTime(float value) {
    SetFloat("AutoHarvestTime", value);
}
int PlayerPrefSave::AllCutsomers() {
    return GetInt("AllCutsomers", 0);
}
void PlayerPrefSave::SetAllCutsomers(int value) {
    SetInt("AllCutsomers", value);
}
float PlayerPrefSave::ChestTime() {
    return GetFloat("ChestTime", 0);
}
void PlayerPrefSave::SetChestTime(float value) {
    SetFloat("ChestTime", value);
}

// ---- Keyed operations -----------------------------------------------------

void PlayerPrefSave::UnlockItem(std::string_view nameItem) {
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
    if (!HasKey(key)) SetFloat(key, priceOrigin);
    return GetFloat(key, priceOrigin);
}

void PlayerPrefSave::ChangeTotalProduct(int idProduct, int count) {
    const std::string key = Key("TotalProduct", idProduct);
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
void PlayerPrefSave::SetCountMission(int idMission, int count) {
    const std::string key = Key("CountMission", idMission);
    SetInt(key, Add(GetInt(key, 0), count));
}

// ---- Service keys ---------------------------------------------------------

std::string PlayerPrefSave::Username() {
    return GetString("Username", "");
}
void PlayerPrefSave::SetUsername(std::string_view value) {
    SetString("Username", value);
    Flush();
}
int PlayerPrefSave::AllAdCount() {
    return GetInt("AllAdCount", 0);
}
void PlayerPrefSave::SetAllAdCount(int value) {
    SetInt("AllAdCount", value);
    Flush();
}
