// Loading and validation of the catalogue (assets/data). Everything
// is checked at load: required fields present with the right type, numbers
// in range, references between lists (language entries, product ids) valid,
// list sizes the game relies on, and no unknown fields (catches typos). The
// first problem stops the load with one message naming the file and the
// field path, e.g.
//   assets/data/products.json: listProduct[3].levelUnlock: -1 is out of range (at least 1)
// On failure the output is left untouched.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "core/data/Catalogue.h"

namespace CatalogueFiles {
inline constexpr const char* Products = "products.json";
inline constexpr const char* Levels = "levels.json";
inline constexpr const char* Orders = "orders.json";
inline constexpr const char* Missions = "missions.json";
inline constexpr const char* Decorations = "decorations.json";
inline constexpr const char* Customers = "customers.json";
inline constexpr const char* Language = "language.json";
inline constexpr const char* Flags = "flags.json";
inline constexpr const char* Config = "config.json";
}  // namespace CatalogueFiles

// Least sizes the game relies on.
namespace CatalogueLimits {
inline constexpr int MinProducts = 11;     // the code names products 2, 8, 9 and 10
inline constexpr int MinLevels = 30;       // records for levels 1..30 (plus record 0)
inline constexpr int MinMissions = 9;      // the tutorial's missions 0..8
inline constexpr int DecorationSlots = 5;  // the shop shows exactly five tabs
inline constexpr int MinCustomerNames = 30;
inline constexpr int MinLanguageEntries = 104;  // entry 103 is the highest the code names
}  // namespace CatalogueLimits

// Loads every file of the data set from dataDir (the language table first,
// so that references into it can be checked).
bool LoadCatalogue(const std::filesystem::path& dataDir, Catalogue& out, std::string& error);

// The same over texts that `read` gives by file name (false with a reason
// when it has none); `folder` stands for the folder in messages.
using CatalogueFileReader = std::function<bool(const std::string& name, std::string& text, std::string& why)>;
bool LoadCatalogue(const CatalogueFileReader& read, const std::string& folder, Catalogue& out, std::string& error);

// Loads only the language table file (language.json).
bool LoadLanguageTable(const std::filesystem::path& file, LanguageData& out, std::string& error);
