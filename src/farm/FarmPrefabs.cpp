/*
 * Ties the layout's type names to the farm's build functions, and reads product ids held to the
 * catalogue's range.
 */
#include "farm/FarmPrefabs.h"

#include <fmt/format.h>

#include "core/DataManager.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"

void RegisterFarmPrefabs(PrefabRegistry& registry) {
    registry.Add("field", BuildFieldPrefab);
    registry.Add("tree", BuildTreePrefab);
    registry.Add("pen", BuildPenPrefab);
    registry.Add("machine", BuildMachinePrefab);
    registry.Add("storage_house", BuildStorageHousePrefab);
    registry.Add("main_house", BuildMainHousePrefab);
    registry.Add("weather_manager", BuildWeatherManagerPrefab);
    registry.Add("auto_harvest_manager", BuildAutoHarvestManagerPrefab);
}

namespace {

// Checks only a value given under the key, so a fallback passes through as it is. With 10
// products, 9 is accepted, while 10 is reported and replaced by 0. Without a running catalogue the
// id is returned as read.
int CheckProduct(PrefabValues& values, const char* key, int id) {
    const DataManager* data = DataManager::instance;
    if (data && values.Has(key) && id >= data->ProductCount()) {
        values.Error(key, fmt::format("no product {} in the catalogue ({} products)", id, data->ProductCount()));
        return 0;
    }
    return id;
}

}  // namespace

int ReadProductId(PrefabValues& values, const char* key) { return CheckProduct(values, key, values.Int(key, 0, 9999)); }

int ReadProductId(PrefabValues& values, const char* key, int fallback) {
    return CheckProduct(values, key, values.Int(key, fallback, 0, 9999));
}
