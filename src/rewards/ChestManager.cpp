/*
 * The manager switches between two states, chest out and chest waiting. CheckChest picks one at
 * start and at each level-up, HideChest starts the countdown, and the countdown's end calls
 * ShowChest. The saved time is written at each tick and read back only by CheckChest.
 */
#include "rewards/ChestManager.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"
#include "rewards/ChestOnMap.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

ChestManager* ChestManager::instance = nullptr;

void ChestManager::Awake() {
    if (!tb::ClaimInstance(instance, *this)) return;
    if (!chestOnMap) chestOnMap = gameObject().GetComponentInChildren<ChestOnMap>(true);
}

void ChestManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void ChestManager::Start() { CheckChest(); }

void ChestManager::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnLevelUp>(this, &ChestManager::OnLevelUp);
}

void ChestManager::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &ChestManager::OnLevelUp);
}

// At level 5 with 40 saved, the wait goes on from 40. At level 3 the saved value is ignored, and
// the 0 passed on becomes the full 120.
void ChestManager::CheckChest() {
    if (PlayerPrefSave::LevelCurrent() >= kFirstLevelKept) {
        leftTime = PlayerPrefSave::ChestTime();
        if (leftTime <= 0.0f) {
            ShowChest();
            return;
        }
        HideChest(leftTime);
        return;
    }
    HideChest(0.0f);
}

void ChestManager::ShowChest() {
    // A level-up while the chest is out can lead here again; the hop tick must not restart.
    if (isShowing) return;
    isShowing = true;
    time = 0.0f;
    if (ChestOnMap* chest = chestOnMap.Get()) {
        chest->gameObject().SetActive(true);
        chest->Anim();
    }
}

void ChestManager::HideChest(float lefttime) {
    isShowing = false;
    if (ChestOnMap* chest = chestOnMap.Get()) {
        // Hide comes before the deactivation: it stops the hop and withdraws an open offer.
        chest->Hide();
        chest->gameObject().SetActive(false);
    }
    StartCountDownTime(
        lefttime > 0.0f ? lefttime : TIME_CHEST, [this] { ShowChest(); },
        [this] { PlayerPrefSave::SetChestTime(time); });
}

void ChestManager::StartCountDownTime(float start, std::function<void()> complete, std::function<void()> actionReduce) {
    // One countdown at a time: a level-up during a wait replaces it.
    CountDownTime.Dispose();
    time = timeMax = start;
    CountDownTime = engine().scheduler().Interval(
        *this, tb::Until::Destroyed, 1.0, [this, complete = std::move(complete), actionReduce = std::move(actionReduce)] {
            time -= 1.0f;
            // Saved before the clamp, so the last tick stores 0 or slightly less. CheckChest reads
            // both as a chest that is out.
            if (actionReduce) actionReduce();
            if (time <= 0.0f) {
                time = 0.0f;
                CountDownTime.Dispose();
                if (complete) complete();
            }
        });
}

void ChestManager::OnCloned(const tb::CloneMap& map) { map.Remap(chestOnMap); }
