// The commerce subsystem's prefabs:
//   "order_board"       the delivery order board, with its zone before it (+Z)
//   "customer_counter"  the market stall customers walk up to, with its row of
//                       waiting spots in front (+Z), PosWait_0, PosWait_1 ...,
//                       and the customer spawner with its customer templates
//   "customer_spawn"    a point where customers enter the farm and leave it
#pragma once
#include <string>

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildOrderBoardPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildCustomerCounterPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
void BuildCustomerSpawnPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);
// One walking customer drawing `model`: animator, navmesh agent, the zone
// the avatar steps into, and the point its wish bubble floats over.
void BuildCustomerPrefab(tb::GameObject& at, const std::string& model, const std::string& where,
                         LayoutContext& context);

void RegisterCommercePrefabs(PrefabRegistry& registry);
