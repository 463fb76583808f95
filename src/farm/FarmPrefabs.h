// The farm's prefabs: what a layout entry of each farm type builds. The
// object trees follow the facilities' data models (tiles with two looks, a
// tree's shaking part and fruits, a pen's animals and product spot, a
// machine's product spots, the buildings' ring markers); the behaviour
// components are added here as the facilities get them.
//
//   "field"        a crop field: its zone and its tiles, each tile its own zone
//   "tree"         a fruit tree
//   "pen"          an animal pen: fenced paddock, animals, house behind it
//   "machine"      a production machine with its production lines
//   "storage_house", "main_house"   the two buildings with walk-in zones
//   "weather_manager"       the rain boost, with its pooled rain effect
//   "auto_harvest_manager"  the auto-harvest boost
//
// The values each reads are listed in docs/layout.md.
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildFieldPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildTreePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildPenPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildMachinePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildStorageHousePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildMainHousePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildWeatherManagerPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildAutoHarvestManagerPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

// Adds the farm's prefab types to a registry.
void RegisterFarmPrefabs(PrefabRegistry& registry);

// A catalogue product id read from `key` and checked against the running
// game's catalogue (when there is one). Shared by the farm's prefabs.
int ReadProductId(PrefabValues& values, const char* key);
int ReadProductId(PrefabValues& values, const char* key, int fallback);
