/*
 * Shows or hides the level lock by the saved level, first in Start and then at each level-up event
 * heard while the component is enabled, with both paths ending in ApplyLevelRule.
 */
#include "core/GameManager.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/SingleInstance.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

GameManager* GameManager::instance = nullptr;

void GameManager::Awake() { tb::ClaimInstance(instance, *this); }

void GameManager::Start() {
    SCR_Pool::Flush();
    ApplyLevelRule();
}

void GameManager::OnEnable() { EventDispatcher::Instance().RegisterListener<EventID::OnLevelUp>(this, &GameManager::OnLevelUp); }

void GameManager::OnDisable() {
    // Uses the shortcut, which does nothing without a bus, where Instance() would try to create
    // one during shutdown.
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &GameManager::OnLevelUp);
}

void GameManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void GameManager::OnCloned(const tb::CloneMap& map) {
    map.Remap(player);
    map.Remap(objArrow);
    map.Remap(objUnlockLevel4);
    for (auto& h : targetMissionLookat) map.Remap(h);
    for (auto& h : targetArrowLookat) map.Remap(h);
}

void GameManager::OnLevelUp() { ApplyLevelRule(); }

void GameManager::ApplyLevelRule() {
    // At level 3 the lock shows, at 4 it goes; an empty handle is skipped.
    if (tb::GameObject* lock = objUnlockLevel4.Get()) lock->SetActive(PlayerPrefSave::LevelCurrent() < 4);
}
