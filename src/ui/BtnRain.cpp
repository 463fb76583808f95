/*
 * Ties the shared boost button to the rain boost, with its event for the countdown and its saved
 * seconds for the check on enabling.
 */
#include "ui/BtnRain.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void BtnRain::Listen(bool on) {
    if (on) {
        EventDispatcher::Instance().RegisterListener<EventID::OnRainTimeChanged>(this, &BtnRain::OnRainTimeChanged);
    } else {
        EventDispatcherExtension::RemoveListener<EventID::OnRainTimeChanged>(this, &BtnRain::OnRainTimeChanged);
    }
}

float BtnRain::SavedSeconds() const { return PlayerPrefSave::RainyTime(); }
