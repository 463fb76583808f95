/*
 * Reacts to the avatar crossing the trigger: entry posts an event carrying this zone's transform
 * and leaves the opening to its listeners, while exit finds the board in the scene and hides its
 * popup directly, if it is open.
 */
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
}


void OderBoardZone::OnTriggerEnter(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    EventDispatcher::Instance().PostEvent<EventID::OnShowUIOder>(&transform());
}

void OderBoardZone::OnTriggerExit(tb::Collider& other) {
    if (!PlayerController::IsAvatarBody(other)) return;
    if (UIOder* board = engine().scenes().FindObjectOfType<UIOder>())
        if (board->IsOpen()) board->popup->HidePopup(true);
}
