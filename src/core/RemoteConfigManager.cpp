/*
 * Sets the live time scale before calling the data holder, so the default is already in place for
 * whatever that call reads; with no holder, the scale still changes.
 */
#include "core/RemoteConfigManager.h"

#include "core/DataManager.h"
#include "platform/base/Log.h"
#include "platform/scene/SingleInstance.h"

RemoteConfigManager* RemoteConfigManager::instance = nullptr;

void RemoteConfigManager::Awake() { tb::ClaimInstance(instance, *this); }

void RemoteConfigManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void RemoteConfigManager::SetDataFail() {
    Config_Time = default_Config_Time;
    if (!DataManager::instance) {
        tb::Log::Warn("configuration applied with no data holder: the farm will not load");
        return;
    }
    DataManager::instance->Config_TimeAllProduct();
}
