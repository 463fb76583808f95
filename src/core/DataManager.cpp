#include "core/DataManager.h"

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
    if (!tb::ClaimInstance(instance, *this)) return;
    if (PlayerPrefSave::CountPlayGame() == 0) {
        PlayerPrefSave::SetGem(5);
        PlayerPrefSave::SetGold(400);
        PlayerPrefSave::SetTimeTotalIdleDeco(tb::FormatDateTime(engine().clock().Now()));
    }
    PlayerPrefSave::SetCountPlayGame(PlayerPrefSave::CountPlayGame() + 1);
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
        const float scale = RemoteConfigManager::instance ? RemoteConfigManager::instance->Config_Time : 1.0f;
        ApplyTimeScale(scale);
        timeScaled_ = true;
    }
    StartCoroutine(LoadFarm());
}

tb::Routine DataManager::LoadFarm() {
    GameStateManager::LoadMain(nullptr);
    co_await tb::NextFrame();
    GameStateManager::SceneFarm(nullptr);
}
