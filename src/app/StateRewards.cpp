/*
 * Adds the reward features to the snapshot: the map chest as one more facility, then the fortune
 * wheel and the free gem shop under keys of their own. Chest and wheel popup are read from live
 * objects; the free spin and the video count come from static calls and are reported even when
 * those objects are absent.
 */
#include "app/StateRewards.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "rewards/AdController.h"
#include "rewards/ChestManager.h"
#include "rewards/ChestOnMap.h"
#include "rewards/FortuneWheelManager.h"
#include "ui/BaseUI.h"

using json = nlohmann::ordered_json;

namespace {

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// The walk has no early exit, so the check inside keeps the first wheel met and skips the search
// on later objects.
FortuneWheelManager* FindWheel(tb::Engine& engine) {
    FortuneWheelManager* found = nullptr;
    engine.scenes().ForEachObject([&found](tb::GameObject& g) {
        if (!found) found = g.GetComponent<FortuneWheelManager>();
    });
    return found;
}

}  // namespace

void DescribeRewards(tb::Engine& engine, json& state) {
    if (const ChestManager* chest = ChestManager::instance) {
        const glm::vec3 p = chest->transform().position();
        const ChestOnMap* onMap = chest->chestOnMap.Get();
        // Indexing creates the key when it is missing, and push_back turns the null value into an
        // array, so this works with or without earlier facilities.
        state["facilities"].push_back(json{{"name", "Chest"},
                                           {"path", chest->gameObject().Path()},
                                           {"type", "chest"},
                                           {"position", json::array({Round3(p.x), Round3(p.y), Round3(p.z)})},
                                           {"out", chest->isShowing},
                                           {"open", onMap != nullptr && onMap->playerInside},
                                           {"time", Round3(chest->SecondsLeft())}});
    }
    // Without a wheel object, "open" and "spinning" are left out, not set to false; the two free
    // spin fields are still written below.
    json wheel = json::object();
    if (const FortuneWheelManager* w = FindWheel(engine)) {
        const BaseUI* popup = w->popup.Get();
        wheel["open"] = popup != nullptr && popup->IsShown();
        wheel["spinning"] = w->_isStarted;
    }
    const int freeIn = FortuneWheelManager::FreeSpinSecondsLeft();
    wheel["freeSpin"] = freeIn == 0;
    wheel["freeSpinIn"] = freeIn;
    state["wheel"] = std::move(wheel);
    state["freeGemShop"] = json{{"videos", AdController::LoadAllAdCount()}};
}
