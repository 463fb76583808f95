#include "commerce/OderBoardZone.h"

#include "commerce/UIOder.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "player/PlayerController.h"
#include "ui/BaseUI.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {
constexpr const char* kPlayerTag = "MainPlayer";
}

bool OderBoardZone::IsAvatar(tb::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return false;
    // The avatar's action collider (shown in crop fields) is not a second arrival.
    if (GameManager::instance)
        if (tb::GameObject* avatar = GameManager::instance->player.Get())
            if (auto* player = avatar->GetComponent<PlayerController>())
                return player->colliderAction.Get() != &other.gameObject();
    return true;
}

void OderBoardZone::OnTriggerEnter(tb::Collider& other) {
    if (!IsAvatar(other)) return;
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIOder>(&transform());
}

void OderBoardZone::OnTriggerExit(tb::Collider& other) {
    if (!IsAvatar(other)) return;
    if (UIOder* board = engine().scenes().FindObjectOfType<UIOder>())
        if (board->IsOpen()) board->popup->HidePopup(true);
}
