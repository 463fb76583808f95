// The game's reporting interface: one operation per reportable moment.
// There is no analytics back end; every report writes one debug line and
// changes nothing. Its one duty is at start-up: its Start applies the
// default configuration, which starts loading the farm.
#pragma once
#include <string>

#include "platform/scene/Component.h"

class AnalyticManager : public tb::Component {
    TB_COMPONENT(AnalyticManager)
public:
    void Start() override;

    static void LogEventStartGame();
    static void SendUserId();
    static void LogEventAdsInter(const std::string& _place);
    static void LogEventAdsReward(const std::string& _place);
    static void LogEventAdsOpen();
    static void LogEventUnlockFacilty(const std::string& facilty_type_unlock, int money_unlock);
    static void LogEventOpen_SpinLucky();
    static void LogEventSpin_by_Ads();
    static void LogEventSpin_by_Free();
    static void LogEventOpen_Decor();
    static void LogEventClose_Decor();
    static void LogEventUnlock_Decor(int type, int number);
    static void LogEventOpen_MiniMap();
    static void LogEventButton_Zoom();
    static void LogEventOpen_Storage(int type);
    static void LogEventOpen_Oder(int type);
    static void LogEventSellbyStorage();
    static void LogEventSellbyOder();
    static void LogEventOpen_shop();
    static void LogEventlevel_up();
    static void LogEventproduce_button(int idProduct);
    static void LogEventskip_button(int idProduct);
    static void LogEventcollect_button(int idProduct);
};

// Placeholders of platform services the game does not use: no behaviour.
class AppTracking : public tb::Component {
    TB_COMPONENT(AppTracking)
};

class CheckInternet : public tb::Component {
    TB_COMPONENT(CheckInternet)
};
