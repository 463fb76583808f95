#include "decoration/DecorationPrefabs.h"

#include <fmt/format.h>

#include "core/DataManager.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"

void RegisterDecorationPrefabs(PrefabRegistry& registry) { registry.Add("deco_slot", BuildDecoSlotPrefab); }

void BuildDecoSlotPrefab(tb::GameObject&, PrefabValues& values, LayoutContext&) {
    const int slot = values.Int("slot", 0, 99);
    if (const DataManager* data = DataManager::instance) {
        const int slots = int(data->DataDeco.listItemDeco.size());
        if (values.Has("slot") && slot >= slots)
            values.Error("slot", fmt::format("no decoration slot {} in the catalogue ({} slots)", slot, slots));
    }
}
