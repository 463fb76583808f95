// The vocabulary of the event bus: every event identifier with the one
// payload kind it carries, and the message records some of them carry.
// The payload kind of each identifier is fixed here, so a post or a
// listener of the wrong kind does not compile.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/GameEnums.h"

namespace tb {
class Transform;
}
class CustomerController;
class MachineController;

namespace Observer {

enum class EventID {
    OnChangeAnimPlayer = 0,
    OnChangeSkin = 1,
    OnUpdateUISkin = 2,
    UpgradeStats = 3,
    ActionShowMiniGame = 4,
    OnChangeLaguage = 5,
    OnChangeFont = 6,
    OnShowUIAction = 7,
    OnShowUIMachine = 8,
    OnShowUIOder = 9,
    OnShowUICustomer = 10,
    OnShowUIStorage = 11,
    OnShowUITree = 12,
    OnShowLoading = 13,
    OnChangeGold = 14,
    OnChangeGem = 15,
    OnChangeExp = 16,
    OnLevelUp = 17,
    OnChangeProduct = 18,
    ViewCameraFollowName = 19,
    OnBuyMoreProduct = 20,
    OnChangeMainUI = 21,
    OnShowUIDeco = 22,
    OnChangeDeco = 23,
    OnChangeTutorial = 24,
    OnAnimationEndLoading = 25,
    OnRewardGem = 26,
    OnRewardGold = 27,
    OnUpdateMission = 28,
    OnRainTimeChanged = 29,
    OnAutoHarvestTimeChanged = 30,
    OnHideUICustomer = 31,
    OnHideUIStorage = 32,
    OnHideUIMachine = 33,
    OnHideRewardGem = 34,
    OnHideRewardGold = 35,
    OnCustomerChange = 36,
    OnChangeOptions = 37,  // a player option of the settings changed (handedness, marks, interface size)
};
inline constexpr int kEventIDCount = 38;

}  // namespace Observer

// Payload of OnShowUIAction: one action-panel button to show, or hide all.
struct MessageUIAction {
    bool isShow = false;
    bool isShowOne = false;
    AllActionPlayer actionPlayer = AllActionPlayer::None;
    std::function<void()> action;
    std::string icon;  // icon name in the icon atlas
    int32_t idProduct = 0;
    int32_t count = 0;
};

// Payload of OnShowUIMachine: the machine whose production screen opens.
struct MessageUIMachine {
    MachineController* machine = nullptr;
};

// Payload of OnBuyMoreProduct: stock that is missing, and what to do once bought.
struct MessageBuyMoreProduct {
    int32_t idProduct = 0;
    int32_t count = 0;
    std::function<void()> actionBuyComplete;
};

// Payload of OnUpdateMission: progress to add to a mission.
struct MessageMission {
    int32_t id = 0;
    int32_t count = 0;
};

// Payload of OnShowLoading: a scene load starts (true) or has finished.
struct MessageUILoading {
    bool isShow = false;
};

namespace Observer {

// EventPayload<id>::type is the payload kind; void means "none".
template <EventID id>
struct EventPayload {
    using type = void;
};

#define TB_EVENT_PAYLOAD(ID, TYPE)  \
    template <>                     \
    struct EventPayload<EventID::ID> { \
        using type = TYPE;          \
    };

TB_EVENT_PAYLOAD(OnChangeAnimPlayer, StatusPlayer)
TB_EVENT_PAYLOAD(OnShowUIAction, MessageUIAction)
TB_EVENT_PAYLOAD(OnShowUIMachine, MessageUIMachine)
TB_EVENT_PAYLOAD(OnShowUIOder, tb::Transform*)
TB_EVENT_PAYLOAD(OnShowUICustomer, CustomerController*)
TB_EVENT_PAYLOAD(OnShowUIStorage, tb::Transform*)
TB_EVENT_PAYLOAD(OnShowUITree, bool)
TB_EVENT_PAYLOAD(OnShowLoading, MessageUILoading)
TB_EVENT_PAYLOAD(OnChangeExp, float)
TB_EVENT_PAYLOAD(ViewCameraFollowName, std::string)
TB_EVENT_PAYLOAD(OnBuyMoreProduct, MessageBuyMoreProduct)
TB_EVENT_PAYLOAD(OnChangeMainUI, bool)
TB_EVENT_PAYLOAD(OnShowUIDeco, int32_t)
TB_EVENT_PAYLOAD(OnChangeDeco, int32_t)
TB_EVENT_PAYLOAD(OnRewardGem, tb::Transform*)
TB_EVENT_PAYLOAD(OnUpdateMission, MessageMission)
TB_EVENT_PAYLOAD(OnRainTimeChanged, float)
TB_EVENT_PAYLOAD(OnAutoHarvestTimeChanged, float)
TB_EVENT_PAYLOAD(OnHideUICustomer, CustomerController*)
TB_EVENT_PAYLOAD(OnHideRewardGem, tb::Transform*)

#undef TB_EVENT_PAYLOAD

template <EventID id>
using PayloadOf = typename EventPayload<id>::type;

}  // namespace Observer
