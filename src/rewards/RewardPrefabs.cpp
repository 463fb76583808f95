/*
 * Builds the map chest as three nested objects, place, zone and body, and hands each script the
 * parts it drives.
 */
#include "rewards/RewardPrefabs.h"

#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "rewards/ChestManager.h"
#include "rewards/ChestOnMap.h"

void RegisterRewardPrefabs(PrefabRegistry& registry) { registry.Add("chest_place", BuildChestPlacePrefab); }

void BuildChestPlacePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    tb::GameObject& onMap = at.CreateChild("ChestOnMap");
    layout::AddZone(onMap, {0.0f, 0.75f, 0.0f}, {2.0f, 1.5f, 2.0f});
    tb::GameObject& chest = onMap.CreateChild("Chest");
    // The model hangs under Chest, not under ChestOnMap, so moving the body leaves the zone where
    // it is.
    context.AddModel(chest, "treasure_chest", values.Here());
    auto& lid = chest.AddComponent<tb::Animator>("chest");
    auto& onMapChest = onMap.AddComponent<ChestOnMap>();
    // ChestOnMap gets both the body and the lid's animator here and needs no search by name.
    onMapChest.chest = &chest;
    onMapChest.chestLid = &lid;
    // The manager stays on the place while the chest itself comes and goes.
    at.AddComponent<ChestManager>().chestOnMap = &onMapChest;
}
