#include "core/GameStateManager.h"

#include "platform/base/Log.h"

GameStateManager* GameStateManager::Instance = nullptr;

void GameStateManager::Awake() { Instance = this; }

void GameStateManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameStateManager::LoadMain(const void* data) { ChangeState(GameState::LoadMain, data); }
void GameStateManager::SceneFarm(const void* data) { ChangeState(GameState::SceneFarm, data); }
void GameStateManager::SceneDecoRoom(const void* data) { ChangeState(GameState::SceneDecorRoom, data); }

void GameStateManager::ChangeState(GameState next, const void* data) {
    if (!Instance) {
        tb::Log::Warn("game state change to {} with no state manager", EnumName(next, kGameStateNames));
        return;
    }
    Instance->lastState = Instance->currentState;
    Instance->currentState = next;
    tb::Log::Debug("game state {} -> {}", EnumName(Instance->lastState, kGameStateNames),
                   EnumName(next, kGameStateNames));
    // A copy: a subscriber may unsubscribe while being told.
    const auto subscribers = Instance->OnStateChanged;
    const GameState last = Instance->lastState;
    for (const auto& s : subscribers) s(next, last, data);
}
