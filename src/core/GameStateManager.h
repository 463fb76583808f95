// The game's current state (start-up, farm, decoration room) and the
// subscribers told of every change, in subscription order. The subscribers
// belong to the running game rather than to the manager, so a component
// that subscribes before the manager wakes (an earlier scene object's
// OnEnable) is told all the same; subscribing with no game running throws.
#pragma once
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
        Subscribe(StateDelegate::Method(owner, handler));
    }
    template <typename Owner>
    static void RemoveOnStateChanged(Owner* owner, void (Owner::*handler)(GameState, GameState, const void*)) {
        Unsubscribe(StateDelegate::Method(owner, handler));
    }
    // Subscribers of the running game (0 with none running).
    static size_t SubscriberCount();

    static void LoadMain(const void* data);
    static void SceneFarm(const void* data);
    static void SceneDecoRoom(const void* data);

    void Awake() override;
    void OnDestroy() override;

private:
    static void ChangeState(GameState next, const void* data);
    static void Subscribe(const StateDelegate& handler);
    static void Unsubscribe(const StateDelegate& handler);
};
