/*
 * Adds the decoration room's components to objects the layout loader has made. A slot is filled in
 * at once from its entry; the manager gets its two camera objects in a callback queued on the
 * context.
 */
#include "decoration/DecorationPrefabs.h"

#include <fmt/format.h>

#include "core/DataManager.h"
#include "core/layout/LayoutContext.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"
#include "decoration/ItemDecoOnRoom.h"
#include "decoration/ManagerDecorRoom.h"
#include "platform/scene/GameObject.h"

void RegisterDecorationPrefabs(PrefabRegistry& registry) {
    registry.Add("deco_slot", BuildDecoSlotPrefab);
    registry.Add("decor_manager", BuildDecorManagerPrefab);
}

void BuildDecoSlotPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext&) {
    const int slot = values.Int("slot", 0, 99);
    if (const DataManager* data = DataManager::instance) {
        const int slots = int(data->DataDeco.listItemDeco.size());
        // Int has already reported a missing slot, so Has avoids a second message. With 12 slots,
        // ids 0 to 11 pass and 12 is reported.
        if (values.Has("slot") && slot >= slots)
            values.Error("slot", fmt::format("no decoration slot {} in the catalogue ({} slots)", slot, slots));
    }
    at.AddComponent<ItemDecoOnRoom>().idDeco = slot;
}

void BuildDecorManagerPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    auto& manager = at.AddComponent<ManagerDecorRoom>();
    tb::Handle<ManagerDecorRoom> handle(&manager);
    const std::string where = values.Here();
    // The handle gives null if the manager is gone by the time this runs. The context is held by
    // reference and must outlive the callback.
    context.AfterBuild([&context, handle, where] {
        ManagerDecorRoom* m = handle.Get();
        if (!m) return;
        m->camOpen = m->gameObject().Find("CamOpen");
        m->camClose = m->gameObject().Find("CamClose");
        if (!m->camOpen || !m->camClose)
            context.Error(where, "the room manager needs the children \"CamOpen\" and \"CamClose\"");
    });
}
