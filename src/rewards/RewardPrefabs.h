// The rewards subsystem's prefab: "chest_place", the fixed spot of the map
// chest. Builds ChestOnMap (its zone) and under it Chest, the body that hops
// (the model's lid part opens).
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildChestPlacePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

void RegisterRewardPrefabs(PrefabRegistry& registry);
