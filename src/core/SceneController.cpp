/*
 * Swaps the farm and decoration room scenes on game state changes: the handler, subscribed from
 * OnEnable to OnDisable, starts unloading the scene being left and runs a coroutine that loads the
 * other, makes it active and brackets the work with loading messages.
 */
#include "core/SceneController.h"

#include "core/EventDispatcher.h"
#include "core/GameStateManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/time/Routine.h"
#include "rewards/AdController.h"

using Observer::EventDispatcher;
using Observer::EventID;

void SceneController::OnEnable() {
    GameStateManager::AddOnStateChanged(this, &SceneController::GameStateManager_OnStateChanged);
}

void SceneController::OnDisable() {
    GameStateManager::RemoveOnStateChanged(this, &SceneController::GameStateManager_OnStateChanged);
}

void SceneController::GameStateManager_OnStateChanged(GameState current, GameState last, const void*) {
    auto& scenes = engine().scenes();
    if (current == GameState::SceneDecorRoom) {
        scenes.UnloadSceneAsync(kFarmScene);  // not awaited
        StartCoroutine(LoadScene(kDecorRoomScene));
    } else if (current == GameState::SceneFarm) {
        // Reaching the farm from a state other than the decoration room skips the unload.
        if (last == GameState::SceneDecorRoom) scenes.UnloadSceneAsync(kDecorRoomScene);
        StartCoroutine(LoadScene(kFarmScene));
    }
}

tb::Routine SceneController::LoadScene(int index) {
    EventDispatcher::Instance().PostEvent<EventID::OnShowLoading>(MessageUILoading{true});
    auto op = engine().scenes().LoadSceneAsync(index);
    // An error counts as finished too, so a failed load ends the wait instead of relying on
    // isDone.
    auto finished = [op] { return op->isDone || !op->error.empty(); };
    co_await tb::WaitUntil(finished);
    if (!op->error.empty()) co_return;  // the engine has already reported it
    // Activation and the hide message come a second after the load completes.
    co_await tb::WaitSeconds(1.0);
    engine().scenes().SetActiveScene(index);
    EventDispatcher::Instance().PostEvent<EventID::OnShowLoading>(MessageUILoading{false});
    if (AdController* ads = AdController::Instance()) ads->ShowMidGameAd();
}
