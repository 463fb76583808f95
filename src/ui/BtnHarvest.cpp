/*
 * Ties the shared boost button to auto-harvest: its event feeds the countdown, and its saved
 * seconds tell a button shown again whether the boost is over.
 */
#include "ui/BtnHarvest.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void BtnHarvest::Listen(bool on) {
    if (on) {
        EventDispatcher::Instance().RegisterListener<EventID::OnAutoHarvestTimeChanged>(this, &BtnHarvest::OnAutoHarvestTimeChanged);
    } else {
        EventDispatcherExtension::RemoveListener<EventID::OnAutoHarvestTimeChanged>(this, &BtnHarvest::OnAutoHarvestTimeChanged);
    }
}

float BtnHarvest::SavedSeconds() const { return PlayerPrefSave::AutoHarvestTime(); }
