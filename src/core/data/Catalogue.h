// The game's designer data as loaded from assets/data (see LoadCatalogue):
// products, levels, order templates, missions, decoration rooms, customer
// names, the language table and the configured time scale. Read-only at run
// time except for the one time scaling at start-up. Field names are those of
// the data holder DataManager, so the holder can expose them directly.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/DataDecoRoom.h"
#include "core/data/DataOder.h"
#include "core/data/ItemProduct.h"
#include "core/data/Language.h"
#include "core/data/LevelUp.h"
#include "core/data/Mission.h"

namespace tb {
class Random;
}

struct Catalogue {
    DataProduct dataProduct;
    DataMission dataMission;
    Meadowgate::DecoHouse::DataDecoRoom DataDeco;
    std::vector<levelUp> dataLevelUp;           // index = level; record 0 is a placeholder
    std::vector<DataOder> dataOders;            // index = level - 1
    std::vector<DataOder2> dataOders2;          // index = board slot
    std::vector<FirstOderLine> FirstOder;       // lines of a new player's first order
    std::vector<std::string> listnameCustomer;  // names given to walking customers
    bool testDataa = false;                     // enables the HUD's test buttons
    LanguageData language;                      // translation table and fonts
    float default_Config_Time = 1.0f;           // time scale from config.json

    // Product by identifier; null (logged once per id) when out of range.
    const ItemProduct* Product(int id) const;
    int ProductCount() const { return static_cast<int>(dataProduct.listProduct.size()); }

    // Level record for a level, the level clamped into 0 .. size - 1, so a
    // level past the table reads the last record. A default record when the
    // table is empty.
    const levelUp& LevelRecord(int level) const;
    // Order template of a level: record level - 1 clamped into 0 .. size - 1.
    const DataOder& OrderTemplateForLevel(int level) const;
    // Slot template; null (logged once) when the board slot has no record.
    const DataOder2* OrderSlot(int slot) const;

    // Mission by identifier; null (logged once) when out of range. An index
    // at or past MissionCount() is normal once the tutorial is over, so test
    // against MissionCount() first where that is expected.
    const Mission* MissionAt(int id) const;
    int MissionCount() const { return static_cast<int>(dataMission.listMission.size()); }

    // Decoration slot and decoration; null (logged once) when out of range.
    const Meadowgate::DecoHouse::ItemRoom* DecoRoom(int id) const;
    const Meadowgate::DecoHouse::ItemDeco* Deco(int id, int number) const;

    // Language entry; null (logged once) when outside the table.
    const ItemLanguage* LanguageEntry(int id) const;

    // Identifiers of the products with levelUnlock <= level, catalogue order.
    std::vector<int> UnlockedProducts(int level) const;
    // Identifiers of the products whose levelUnlock is exactly level (the
    // level-up popup announces these).
    std::vector<int> ProductsUnlockedAt(int level) const;

    // A customer name drawn uniformly; empty when the list is empty.
    const std::string& RandomName(tb::Random& random) const;

    // Scales every product time: timeProduce = trunc(timeProduce) * Config_Time,
    // in list order. The data holder calls this exactly once per run.
    void ApplyTimeScale(float Config_Time);

    // Bad ids already reported, so a caller asking every frame logs once.
    mutable std::set<std::pair<int, long long>> reportedBadIds;

private:
    // True the first time a bad id of a kind is seen.
    bool FirstReport(int kind, long long key) const;
};
