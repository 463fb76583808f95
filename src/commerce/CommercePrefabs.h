// The commerce subsystem's prefabs:
//   "order_board"       the delivery order board, with its zone before it (+Z)
//   "customer_counter"  the market stall customers walk up to, with its row of
//                       waiting spots in front (+Z), PosWait_0, PosWait_1 ...
//   "customer_spawn"    a point where customers enter the farm and leave it
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildOrderBoardPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildCustomerCounterPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildCustomerSpawnPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

void RegisterCommercePrefabs(PrefabRegistry& registry);
