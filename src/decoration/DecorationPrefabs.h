// The decoration room's prefabs: "deco_slot", the anchor of one decoration
// slot (its "slot" id indexes the catalogue's decoration slots), which shows
// the slot's current decoration under it at (0, 0, 0); and "decor_manager",
// the room's manager with its two camera set-ups (children "CamClose" and
// "CamOpen", placed by the layout).
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildDecoSlotPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildDecorManagerPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

void RegisterDecorationPrefabs(PrefabRegistry& registry);
