// The rewards subsystem's prefab: "chest_place", the fixed spot of the map
// chest. Puts ChestManager on the place, builds ChestOnMap (its zone) and
// under it Chest, the body that hops (its animator opens the model's lid).
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildChestPlacePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

void RegisterRewardPrefabs(PrefabRegistry& registry);
