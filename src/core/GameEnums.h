// Enumerations shared across the game's subsystems. Their declared names
// are part of the save format (statuses are saved by name), so they must
// never be renamed.
#pragma once
#include <array>
#include <string_view>

enum class GameState { None = 0, LoadMain = 1, SceneFarm = 2, SceneDecorRoom = 3 };

// The avatar's posture; the names are also animation trigger names.
enum class StatusPlayer { none = 0, free = 1, gieohat = 2, thuhoach = 3, tuoinuoc = 4 };

// The buttons of the action panel.
enum class AllActionPlayer {
    None = 0,
    Seed = 1,
    Water = 2,
    Harvest = 3,
    HarvestAds = 4,
    AnimalEat = 5,
    AnimalHarvest = 6,
    ReduceTimeAnimalGem = 7,
    ReduceTimeAnimalAds = 8,
    HarvestTree = 9,
    ReduceTimeFruitGem = 10,
    ReduceTimeFruitAds = 11,
};

// Declared names, indexed by value.
inline constexpr std::array<std::string_view, 4> kGameStateNames{"None", "LoadMain", "SceneFarm", "SceneDecorRoom"};
inline constexpr std::array<std::string_view, 5> kStatusPlayerNames{"none", "free", "gieohat", "thuhoach", "tuoinuoc"};
inline constexpr std::array<std::string_view, 12> kAllActionPlayerNames{
    "None",       "Seed",          "Water",
    "Harvest",    "HarvestAds",    "AnimalEat",
    "AnimalHarvest", "ReduceTimeAnimalGem", "ReduceTimeAnimalAds",
    "HarvestTree", "ReduceTimeFruitGem", "ReduceTimeFruitAds"};

// The declared name of an enumerator, or "" for a value outside the table.
template <typename E, size_t N>
constexpr std::string_view EnumName(E value, const std::array<std::string_view, N>& names) {
    const auto i = static_cast<size_t>(value);
    return i < N ? names[i] : std::string_view{};
}

// Case-sensitive look-up of a declared name; false when none matches.
template <typename E, size_t N>
constexpr bool EnumFromName(std::string_view name, const std::array<std::string_view, N>& names, E& out) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}
