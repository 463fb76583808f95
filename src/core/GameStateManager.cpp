/*
 * Turns a request for a state into calls to the subscribers of the running game. LoadMain,
 * SceneFarm and SceneDecoRoom all pass through ChangeState, which needs a live manager and stores
 * the new state before telling anyone. The list hangs on the engine, so it can be filled while
 * Instance is still null.
 */
#include "core/GameStateManager.h"

#include <stdexcept>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"

GameStateManager* GameStateManager::Instance = nullptr;

namespace {

// Everyone told of a state change in one game, in subscription order.
struct StateSubscribers {
    std::vector<GameStateManager::StateDelegate> OnStateChanged;
};

StateSubscribers* Running() {
    tb::Engine* engine = tb::Engine::Current();
    return engine ? &engine->PerGame<StateSubscribers>() : nullptr;
}

}  // namespace

void GameStateManager::Awake() { tb::ClaimInstance(Instance, *this); }

void GameStateManager::OnDestroy() { tb::ReleaseInstance(Instance, *this); }

void GameStateManager::Subscribe(const StateDelegate& handler) {
    StateSubscribers* subscribers = Running();
    if (!subscribers) throw std::logic_error("a game state subscription was taken with no game running");
    // No check for doubles: a handler subscribed twice is told twice.
    subscribers->OnStateChanged.push_back(handler);
}

void GameStateManager::Unsubscribe(const StateDelegate& handler) {
    // Quiet with no game running, unlike Subscribe, so components can let go during teardown.
    if (StateSubscribers* subscribers = Running()) RemoveLastEqual(subscribers->OnStateChanged, handler);
}

size_t GameStateManager::SubscriberCount() {
    const StateSubscribers* subscribers = Running();
    return subscribers ? subscribers->OnStateChanged.size() : 0;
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
    const auto subscribers = Instance->engine().PerGame<StateSubscribers>().OnStateChanged;
    // Held in a local: a subscriber that changes the state again overwrites lastState, yet the
    // rest of this round must get one pair. Such a nested change is told in full first, so later
    // subscribers hear it before the outer one.
    const GameState last = Instance->lastState;
    for (const auto& s : subscribers) s(next, last, data);
}
