/*
 * Start hands control to the configuration manager, and each report builds one text from its name
 * and arguments and passes it to Report, the single point that writes to the log. The reports
 * share no state and can be called in any order, without an instance of the component.
 */
#include "rewards/AnalyticManager.h"

#include "core/RemoteConfigManager.h"
#include "platform/base/Log.h"

// The manager is tested once and not waited for, so its instance must be set before this Start
// runs. Otherwise only the warning appears and the default configuration is not applied from here.
void AnalyticManager::Start() {
    if (RemoteConfigManager::instance) {
        RemoteConfigManager::instance->SetDataFail();
    } else {
        tb::Log::Warn("no configuration service in the start scene: the farm will not load");
    }
}

namespace {
// The view may point into a temporary string built by the caller; it lives until the call returns,
// so it must not be kept.
void Report(std::string_view event) { tb::Log::Debug("analytics: {}", event); }
}  // namespace

void AnalyticManager::LogEventStartGame() { Report("LogEventStartGame"); }
void AnalyticManager::SendUserId() { Report("SendUserId"); }
// The place follows the name after a space: "shop" gives "LogEventAdsInter shop".
void AnalyticManager::LogEventAdsInter(const std::string& p) { Report("LogEventAdsInter " + p); }
void AnalyticManager::LogEventAdsReward(const std::string& p) { Report("LogEventAdsReward " + p); }
void AnalyticManager::LogEventAdsOpen() { Report("LogEventAdsOpen"); }
// Type first, then money: "barn" and 500 give "LogEventUnlockFacilty barn 500".
void AnalyticManager::LogEventUnlockFacilty(const std::string& type, int money) {
    Report(fmt::format("LogEventUnlockFacilty {} {}", type, money));
}
void AnalyticManager::LogEventOpen_SpinLucky() { Report("LogEventOpen_SpinLucky"); }
void AnalyticManager::LogEventSpin_by_Ads() { Report("LogEventSpin_by_Ads"); }
void AnalyticManager::LogEventSpin_by_Free() { Report("LogEventSpin_by_Free"); }
void AnalyticManager::LogEventOpen_Decor() { Report("LogEventOpen_Decor"); }
void AnalyticManager::LogEventClose_Decor() { Report("LogEventClose_Decor"); }
void AnalyticManager::LogEventUnlock_Decor(int type, int number) {
    Report(fmt::format("LogEventUnlock_Decor {} {}", type, number));
}
void AnalyticManager::LogEventOpen_MiniMap() { Report("LogEventOpen_MiniMap"); }
void AnalyticManager::LogEventButton_Zoom() { Report("LogEventButton_Zoom"); }
void AnalyticManager::LogEventOpen_Storage(int type) { Report(fmt::format("LogEventOpen_Storage {}", type)); }
void AnalyticManager::LogEventOpen_Oder(int type) { Report(fmt::format("LogEventOpen_Oder {}", type)); }
void AnalyticManager::LogEventSellbyStorage() { Report("LogEventSellbyStorage"); }
void AnalyticManager::LogEventSellbyOder() { Report("LogEventSellbyOder"); }
void AnalyticManager::LogEventOpen_shop() { Report("LogEventOpen_shop"); }
void AnalyticManager::LogEventlevel_up() { Report("LogEventlevel_up"); }
void AnalyticManager::LogEventproduce_button(int id) { Report(fmt::format("LogEventproduce_button {}", id)); }
void AnalyticManager::LogEventskip_button(int id) { Report(fmt::format("LogEventskip_button {}", id)); }
void AnalyticManager::LogEventcollect_button(int id) { Report(fmt::format("LogEventcollect_button {}", id)); }
