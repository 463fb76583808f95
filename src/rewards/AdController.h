// The one facade between the game and the ad network: rewarded videos with a
// completion callback, the opportunistic full-screen video (on request and
// every 120 seconds), the ad user name and the count of rewarded videos
// watched. The network is the engine service tb::AdNetwork (the simulated
// one in the start scene, a fake in tests); its ids come from the engine
// service tb::AdSettings.
//
// What callers of ShowRewardAd can rely on: the callback runs at most once,
// on the main loop, with the reward flag the network reports (true: the
// reward is earned). It may never run: when no video is loaded, or the
// viewer closes the video before the reward is reported. A later
// ShowRewardAd replaces a pending callback.
#pragma once
#include <functional>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/scene/Component.h"

class AdController : public tb::Component {
    TB_COMPONENT_NOCLONE(AdController)
public:
    // The live controller, or null (before the start scene made it, after
    // the game ended). Callers of ShowMidGameAd test it and skip.
    static AdController* Instance() { return instance; }

    tb::AdVideo rewardAd;               // loaded rewarded video, none while id 0
    tb::AdVideo fullScreenVideoAd;      // loaded full-screen video, none while id 0
    std::function<void(bool)> isEnded;  // pending completion callback of the rewarded video
    std::string userName;               // the ad user id, 8 characters
    float countdownTime = 120.0f;       // seconds until the timed full-screen video

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Stores the callback as the pending one, then shows the loaded
    // rewarded video; with none loaded logs an error and does nothing else.
    void ShowRewardAd(std::function<void(bool)> isEnded);
    // Shows the loaded full-screen video (the timed one restarts at 120 s),
    // or requests one when none is loaded.
    void ShowMidGameAd();
    // Drops the held full-screen video and requests a new one.
    void LoadFullScreenVideoAd();

    // "AllAdCount": +1 and flush, returning the new count; read (0 when
    // absent); reset to 0 and flush.
    static int SaveAllAdCount();
    static int LoadAllAdCount();
    static void ResetAllAdCount();

    // Listeners of the network's callbacks. They hold no state and reach the
    // controller only through Instance(), so a late callback after the
    // controller is gone does nothing.
    class RewardVideoAdListener;
    class RewardAdInteractionListener;
    class FullScreenVideoAdListener;
    class FullScreenAdInteractionListener;

private:
    static AdController* instance;

    void LoadReward();
    void ShowReward();
    static void SdkInitCallback(bool success, const std::string& message);
    static tb::AdPrivacyConfig GetPrivacyConfiguration();
    tb::AdConfig BuildConfiguration() const;
    tb::AdSlot BuildSlot(const std::string& slotId) const;
    std::string GenerateRandomUsername();
    static void SaveUsernameLocally(const std::string& username);
    std::string LoadUsername();
    // The network for this call only (never kept across frames); null when
    // none runs.
    tb::AdNetwork* Network() const;
    // Keeps `video` in `field`, releasing a video it replaces.
    void Hold(tb::AdVideo& field, tb::AdVideo video);
    void OnRewardArrived(bool valid);
    void OnRewardClosed();

    std::string applicationId_;
    std::string applicationName_;
    std::string rewardSlotId_;
    std::string fullScreenSlotId_;
};
