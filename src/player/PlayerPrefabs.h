// The player subsystem's prefab: the locked building lot ("lot"). A lot
// stands where a facility will be: its zone over the plot, the sign with the
// level and price labels at its front edge (+Z), the roped-off empty plot,
// and the facility it brings (a child named by "brings"), kept inactive
// until the lot is bought. The lot's object name keys its saved state.
#pragma once

class LayoutContext;
class PrefabRegistry;
class PrefabValues;

namespace tb {
class GameObject;
}

void BuildLotPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context);

void RegisterPlayerPrefabs(PrefabRegistry& registry);
