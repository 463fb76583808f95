/*
 * Runs the boost as one countdown: a saved remainder or an outside call enters through
 * StartAutoHarvest, each tick announces and saves the seconds left, and CompleteAuto clears flag
 * and save.
 */
#include "farm/AutoHarvestManager.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "farm/BoostCountdown.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"

using Observer::EventDispatcher;
using Observer::EventID;

void AutoHarvestManager::Awake() { tb::ClaimInstance(instance, *this); }

void AutoHarvestManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void AutoHarvestManager::Start() {
    // The timer ends with the manager, so capturing `this` is sound.
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kStartCheckDelay, [this] { CheckAutoStatus(); });
}

void AutoHarvestManager::CheckAutoStatus() {
    startTime = PlayerPrefSave::AutoHarvestTime();
    if (startTime > 0.0f) {
        StartAutoHarvest(startTime);
    } else {
        // Announces 0 so that listeners learn no boost is running.
        EventDispatcher::Instance().PostEvent<EventID::OnAutoHarvestTimeChanged>(0.0f);
    }
}

void AutoHarvestManager::StartAutoHarvest(float t) {
    // A second call neither extends nor restarts the running boost.
    if (isAuto) return;
    // A saved 35 s resumes as 35; 0 or less becomes 90.
    const float length = t > 0.0f ? t : TIME_AUTO;
    startTime = length;
    EventDispatcher::Instance().PostEvent<EventID::OnAutoHarvestTimeChanged>(length);
    isAuto = true;
    AutoHarvest();
}

void AutoHarvestManager::AutoHarvest() {
    StartCountDownTime(startTime, [this] { CompleteAuto(); });
}

void AutoHarvestManager::StartCountDownTime(float length, std::function<void()> complete) {
    StartBoostCountdown(
        *this, {time, timeMax, CountDownTime}, length,
        [](float left) {
            EventDispatcher::Instance().PostEvent<EventID::OnAutoHarvestTimeChanged>(left);
            PlayerPrefSave::SetAutoHarvestTime(left);
        },
        std::move(complete));
}

void AutoHarvestManager::CompleteAuto() {
    isAuto = false;
    // The stored 0 keeps CheckAutoStatus from resuming a finished boost at the next start.
    PlayerPrefSave::SetAutoHarvestTime(0.0f);
    startTime = 0.0f;
    EventDispatcher::Instance().PostEvent<EventID::OnAutoHarvestTimeChanged>(0.0f);
}
