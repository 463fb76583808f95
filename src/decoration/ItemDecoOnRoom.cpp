/*
 * Reads the slot's saved number, looks up that decoration's model name and places a pooled copy of
 * the template that ManagerDecorRoom supplies. Start fills the anchor once; after that, an
 * OnChangeDeco event for the same slot switches the old children off and places again. The save
 * must already hold the new number when the event is posted, because Place reads it from there and
 * the event carries only the slot.
 */
#include "decoration/ItemDecoOnRoom.h"

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "decoration/AnimAppearDeco.h"
#include "decoration/ManagerDecorRoom.h"
#include "platform/scene/GameObject.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void ItemDecoOnRoom::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnChangeDeco>(this, &ItemDecoOnRoom::OnChangeDeco);
}

void ItemDecoOnRoom::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnChangeDeco>(this, &ItemDecoOnRoom::OnChangeDeco);
}

void ItemDecoOnRoom::Start() { Place(); }

void ItemDecoOnRoom::OnChangeDeco(int slot) {
    if (slot != idDeco) return;
    // The old copies go back to the pool (deactivated), then the new one comes.
    for (int i = 0; i < gameObject().childCount(); ++i) {
        tb::GameObject* child = gameObject().GetChild(i);
        if (child->activeSelf()) child->SetActive(false);
    }
    Place();
}

void ItemDecoOnRoom::Place() {
    const int current = PlayerPrefSave::GetDecoCurrent(idDeco);
    if (current < 0) return;
    const DataManager* data = DataManager::instance;
    const auto* deco = data ? data->Deco(idDeco, current) : nullptr;
    ManagerDecorRoom* manager = ManagerDecorRoom::instance;
    // Without a data record or a room manager the anchor stays empty, since OnChangeDeco has
    // already put the old copies away.
    if (!deco || !manager) return;
    tb::GameObject* templateObject = manager->Template(deco->obj);
    if (!templateObject) return;
    tb::GameObject* copy = SCR_Pool::GetFreeObject(*templateObject);
    if (!copy) return;
    copy->SetParent(&gameObject(), false);
    copy->transform().SetLocalPosition(glm::vec3(0.0f));
    if (auto* appear = copy->GetComponent<AnimAppearDeco>()) appear->Play();
}
