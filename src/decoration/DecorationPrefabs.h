// The decoration room's prefab: "deco_slot", the anchor of one decoration
// slot (its "slot" id indexes the catalogue's decoration slots). The chosen
// decoration's model is placed under the anchor at (0, 0, 0).
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildDecoSlotPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

void RegisterDecorationPrefabs(PrefabRegistry& registry);
