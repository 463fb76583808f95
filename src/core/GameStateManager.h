// The game's current state (start-up, farm, decoration room) and the
// subscribers told of every change, in subscription order.
#pragma once
#include <vector>

#include "core/BoundHandler.h"
#include "core/GameEnums.h"
#include "platform/scene/Component.h"

class GameStateManager : public tb::Component {
    TB_COMPONENT_NOCLONE(GameStateManager)
public:
    // (current, last, data): the same handler equality as the event bus.
    using StateDelegate = BoundHandler<GameState, GameState, const void*>;

    static GameStateManager* Instance;

    GameState lastState = GameState::None;
    GameState currentState = GameState::None;

    static GameState CurrentState() { return Instance ? Instance->currentState : GameState::None; }
    static GameState LastState() { return Instance ? Instance->lastState : GameState::None; }

    template <typename Owner>
    static void AddOnStateChanged(Owner* owner, void (Owner::*handler)(GameState, GameState, const void*)) {
        if (Instance) Instance->OnStateChanged.push_back(StateDelegate::Method(owner, handler));
    }
    template <typename Owner>
    static void RemoveOnStateChanged(Owner* owner, void (Owner::*handler)(GameState, GameState, const void*)) {
        if (!Instance) return;
        RemoveLastEqual(Instance->OnStateChanged, StateDelegate::Method(owner, handler));
    }
    size_t SubscriberCount() const { return OnStateChanged.size(); }

    static void LoadMain(const void* data);
    static void SceneFarm(const void* data);
    static void SceneDecoRoom(const void* data);

    void Awake() override;
    void OnDestroy() override;

private:
    static void ChangeState(GameState next, const void* data);
    std::vector<StateDelegate> OnStateChanged;
};
