/*
 * Records each start in the save, gives a new game its first balances, and leads from the
 * catalogue's time scaling to the farm scene. Awake settles the save. Config_TimeAllProduct scales
 * the product times at most once, then starts LoadFarm on every call.
 */
#include "core/DataManager.h"

#include <limits>

#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "core/RemoteConfigManager.h"
#include "platform/base/Log.h"
#include "platform/clock/Clock.h"
#include "platform/clock/DateTimeText.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"
#include "platform/time/Routine.h"

DataManager* DataManager::instance = nullptr;

void DataManager::Awake() {
    // A holder whose claim fails leaves the save alone, so one start is not counted twice.
    if (!tb::ClaimInstance(instance, *this)) return;
    // Only a save without any progress is a new game. A start count that is
    // missing, unreadable or impossible beside progress is repaired, never
    // taken for a first start: the first-run balances would overwrite the
    // player's.
    const int count = PlayerPrefSave::CountPlayGame();
    if (count == 0) {
        if (!PlayerPrefSave::HoldsProgress()) {
            PlayerPrefSave::SetGem(5);
            PlayerPrefSave::SetGold(400);
            PlayerPrefSave::SetTimeTotalIdleDeco(tb::FormatDateTime(engine().clock().Now()));
        } else {
            tb::Log::Warn(
                "The save holds progress but no readable start count ('CountPlayGame'); this is not a new "
                "game, so the balances are kept and the count starts again from here.");
        }
    }
    // A new game goes from 0 to 1, and the count stays put at the int limit, where adding 1 would
    // overflow.
    PlayerPrefSave::SetCountPlayGame(count < std::numeric_limits<int>::max() ? count + 1 : count);
}

void DataManager::Start() { engine().SetTargetFrameRate(60); }

void DataManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

std::string DataManager::RandomName() { return Catalogue::RandomName(engine().random()); }

void DataManager::Config_TimeAllProduct() {
    if (timeScaled_) {
        tb::Log::Warn("product times were already scaled this run; scaling skipped");
    } else {
        // With no remote config the factor is 1, and that still uses up the one scaling of this
        // run.
        const float scale = RemoteConfigManager::instance ? RemoteConfigManager::instance->Config_Time : 1.0f;
        ApplyTimeScale(scale);
        timeScaled_ = true;
    }
    StartCoroutine(LoadFarm());
}

tb::Routine DataManager::LoadFarm() {
    GameStateManager::LoadMain(nullptr);
    // Subscribers hear of the farm a frame after the loading state.
    co_await tb::NextFrame();
    GameStateManager::SceneFarm(nullptr);
}
