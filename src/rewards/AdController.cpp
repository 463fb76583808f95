// The ad service: start-up of the network, loading and reloading of the two
// kinds of video, the rewarded video's completion callback, the timed
// full-screen video, and the two saved values "Username" and "AllAdCount".
#include "platform/scene/SingleInstance.h"
#include "rewards/AdController.h"

#include <memory>

#include "core/PlayerPrefSave.h"
#include "platform/ads/AdSettings.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace {
constexpr float kMidGameInterval = 120.0f;  // seconds between timed full-screen videos
constexpr int kUsernameLength = 8;
constexpr char kUsernameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Leaves out the terminating zero of the literal: 26 + 26 + 10 = 62 characters, at indexes 0 to
// 61.
constexpr int kUsernameCharacterCount = int(sizeof(kUsernameCharacters)) - 1;
}  // namespace

AdController* AdController::instance = nullptr;

// ---- Listeners --------------------------------------------------------------

class AdController::RewardVideoAdListener final : public tb::AdLoadListener {
public:
    void OnLoaded(tb::AdVideo video) override {
        tb::Log::Debug("ads: rewarded video loaded");
        // The listener keeps no pointer to the controller but looks it up on each event, and
        // ignores the event when there is none.
        if (AdController* c = Instance()) c->Hold(c->rewardAd, video);
    }
    void OnLoadFailed(int code, const std::string& message) override {
        tb::Log::Error("ads: rewarded video failed to load: {} {}", code, message);
    }
    void OnCached(tb::AdVideo) override { tb::Log::Debug("ads: rewarded video cached"); }
};

class AdController::RewardAdInteractionListener final : public tb::AdInteractionListener {
public:
    void OnShown() override { tb::Log::Debug("ads: rewarded video shown"); }
    void OnBarClicked() override { tb::Log::Debug("ads: rewarded video bar clicked"); }
    // This event, not the closing one, settles the request: it hands `valid` to the waiting
    // callback, while watchedToEnd in OnClosed is only logged.
    void OnRewardArrived(bool valid, int rewardType, const std::string&) override {
        tb::Log::Debug("ads: reward arrived (valid {}, type {})", valid, rewardType);
        if (AdController* c = Instance()) c->OnRewardArrived(valid);
    }
    void OnCompleted() override { tb::Log::Debug("ads: rewarded video completed"); }
    void OnSkipped() override { tb::Log::Debug("ads: rewarded video skipped"); }
    void OnClosed(bool watchedToEnd) override {
        tb::Log::Debug("ads: rewarded video closed (watched to the end: {})", watchedToEnd);
        if (AdController* c = Instance()) c->OnRewardClosed();
    }
    void OnShowFailed(int code, const std::string& message) override {
        tb::Log::Error("ads: rewarded video playback error: {} {}", code, message);
    }
};

class AdController::FullScreenVideoAdListener final : public tb::AdLoadListener {
public:
    void OnLoaded(tb::AdVideo video) override {
        if (AdController* c = Instance()) c->Hold(c->fullScreenVideoAd, video);
    }
    // A failed full-screen load is silent: the next ShowMidGameAd asks again.
    void OnLoadFailed(int, const std::string&) override {}
};

// Asks for the next video as soon as this one closes, which leaves the countdown's time for it to
// load.
class AdController::FullScreenAdInteractionListener final : public tb::AdInteractionListener {
public:
    void OnClosed(bool) override {
        if (AdController* c = Instance()) c->LoadFullScreenVideoAd();
    }
};

// ---- Lifecycle ----------------------------------------------------------------

void AdController::Awake() {
    // An object that fails to claim the instance stops here and starts no network.
    if (!tb::ClaimInstance(instance, *this)) return;

    if (const auto* settings = engine().GetService<tb::AdSettings>()) {
        applicationId_ = settings->applicationId;
        applicationName_ = settings->applicationName;
        rewardSlotId_ = settings->rewardSlotId;
        fullScreenSlotId_ = settings->fullScreenSlotId;
    }
    if (tb::AdNetwork* network = Network()) {
        // The configuration goes in before Start. No video is requested here; the loads begin in
        // the callback passed to Start.
        network->Initialize(BuildConfiguration());
        network->Start(&AdController::SdkInitCallback);
    } else {
        tb::Log::Warn("ads: no ad network is running; videos are unavailable");
    }
    userName = LoadUsername();
}

// Counts down to the next timed video. Once the time is up, ShowMidGameAd is called each frame
// until one is shown, because only showing resets the countdown.
void AdController::Update() {
    if (countdownTime > 0.0f)
        countdownTime -= engine().time().deltaTime();
    else
        ShowMidGameAd();
}

void AdController::OnDestroy() {
    // An object that does not hold the instance leaves here, so it releases no videos.
    if (!tb::ReleaseInstance(instance, *this)) return;
    if (tb::AdNetwork* network = Network()) {
        if (rewardAd) network->Dispose(rewardAd);
        if (fullScreenVideoAd) network->Dispose(fullScreenVideoAd);
    }
    rewardAd = {};
    fullScreenVideoAd = {};
    // Drops the pending callback, so a late reward cannot call into whoever asked for it.
    isEnded = nullptr;
}

// ---- Start-up -------------------------------------------------------------------

tb::AdPrivacyConfig AdController::GetPrivacyConfiguration() {
    tb::AdPrivacyConfig privacy;
    privacy.mayUsePhoneState = false;
    privacy.mayUseAudioRecording = true;
    privacy.mayUseLocation = true;
    return privacy;
}

tb::AdConfig AdController::BuildConfiguration() const {
    tb::AdConfig config;
    config.appId = applicationId_;
    config.appName = applicationName_;
    config.debug = false;
    config.themeStatus = 0;
    config.allowShowNotify = true;
    config.supportMultiProcess = false;
    config.directDownloadNetworkTypes = {4, 3, 5};
    config.privacy = GetPrivacyConfiguration();
    // Mediation is configured off first and switched on last; the later
    // setting is the one the network gets.
    config.useMediation = true;
    return config;
}

void AdController::SdkInitCallback(bool success, const std::string& message) {
    tb::Log::Debug("ads: initialisation finished (success {}): {}", success, message);
    // Loading starts whatever the outcome: a network that failed to start
    // answers the loads with failures.
    if (AdController* c = Instance()) {
        c->LoadReward();
        c->LoadFullScreenVideoAd();
    }
}

std::string AdController::GenerateRandomUsername() {
    std::string name;
    name.reserve(kUsernameLength);
    for (int i = 0; i < kUsernameLength; ++i)
        name += kUsernameCharacters[engine().random().Range(0, kUsernameCharacterCount)];
    return name;
}

void AdController::SaveUsernameLocally(const std::string& username) {
    PlayerPrefSave::SetUsername(username);  // flushes
    tb::Log::Debug("ads: user name saved locally");
}

// Creates the name on the first run and saves it at once, so later runs find the same one. An
// empty saved name counts as none.
std::string AdController::LoadUsername() {
    std::string name = PlayerPrefSave::Username();
    if (name.empty()) {
        name = GenerateRandomUsername();
        SaveUsernameLocally(name);
    }
    return name;
}

// ---- Loading ----------------------------------------------------------------------

tb::AdNetwork* AdController::Network() const {
    return engine().GetService<tb::AdNetwork>();
}

// Shared by both kinds of video, which differ only in the slot id. The saved user name goes along
// with each request.
tb::AdSlot AdController::BuildSlot(const std::string& slotId) const {
    tb::AdSlot slot;
    slot.slotId = slotId;
    slot.userId = userName;
    slot.orientation = tb::AdOrientation::Vertical;
    return slot;
}

// Takes over a loaded video. If the same video is reported again it is kept, since releasing it
// would leave the field with a dead handle.
void AdController::Hold(tb::AdVideo& field, tb::AdVideo video) {
    if (field && !(field == video)) {
        // Several requests can be under way (the timed video asks every
        // frame); a newer video replaces the held one, which is released.
        if (tb::AdNetwork* network = Network()) network->Dispose(field);
    }
    field = video;
}

// Gives up the held video before asking for a new one. The field then stays empty until the
// listener passes the loaded video to Hold, and ShowRewardAd reports an error during that gap.
// Without a network the field is still cleared, but nothing is requested.
void AdController::LoadReward() {
    tb::AdNetwork* network = Network();
    if (rewardAd) {
        if (network) network->Dispose(rewardAd);
        rewardAd = {};
    }
    if (!network) return;
    network->LoadRewardVideoAd(BuildSlot(rewardSlotId_), std::make_shared<RewardVideoAdListener>());
}

// Works like LoadReward, for the full-screen slot. Until the answer arrives the field is empty, so
// ShowMidGameAd takes it as having no video and asks again.
void AdController::LoadFullScreenVideoAd() {
    tb::AdNetwork* network = Network();
    if (fullScreenVideoAd) {
        if (network) network->Dispose(fullScreenVideoAd);
        fullScreenVideoAd = {};
    }
    if (!network) return;
    network->LoadFullScreenVideoAd(BuildSlot(fullScreenSlotId_),
                                   std::make_shared<FullScreenVideoAdListener>());
}

// ---- Showing ------------------------------------------------------------------------

void AdController::ShowRewardAd(std::function<void(bool)> callback) {
    // Stored before the video is shown, because OnRewardArrived looks for it here. A new request
    // replaces one still waiting.
    isEnded = std::move(callback);
    if (!rewardAd) {
        tb::Log::Error("ads: a rewarded video must be loaded first");
        return;
    }
    ShowReward();
}

// Expects a held video, which ShowRewardAd has checked.
void AdController::ShowReward() {
    tb::AdNetwork* network = Network();
    if (!network) return;
    // The listener is attached before Show, so that it is in place for the first event.
    network->SetInteractionListener(rewardAd, std::make_shared<RewardAdInteractionListener>());
    network->Show(rewardAd);
}

void AdController::OnRewardArrived(bool valid) {
    if (!isEnded) return;  // no request pending: nothing is counted
    // Counts the reward before `valid` is looked at; that value only goes on to the callback.
    SaveAllAdCount();
    // Taken out before the call, so a callback that asks for the next video
    // keeps its new pending callback.
    auto callback = std::move(isEnded);
    isEnded = nullptr;
    callback(valid);
}

void AdController::OnRewardClosed() {
    // If no reward arrived before the close, the callback is dropped without being called. A
    // reward that did arrive has already taken it out.
    isEnded = nullptr;
    LoadReward();
}

// Shows the held full-screen video, or requests one and returns when there is none. UnlockItem
// calls it directly for an unlocked lot, so a video can also come before the countdown has run
// out.
void AdController::ShowMidGameAd() {
    if (!fullScreenVideoAd) {
        LoadFullScreenVideoAd();
        return;
    }
    tb::AdNetwork* network = Network();
    if (!network) return;
    network->SetInteractionListener(fullScreenVideoAd, std::make_shared<FullScreenAdInteractionListener>());
    network->Show(fullScreenVideoAd);
    // Set only after a video was handed to the network, whoever asked for it, so the next timed
    // one is at least 120 seconds of game time away. The early returns above leave the countdown
    // as it was.
    countdownTime = kMidGameInterval;
}

// ---- "AllAdCount" ---------------------------------------------------------------------

int AdController::SaveAllAdCount() {
    // Reads the saved count and writes it back one higher, so 4 becomes 5, and 5 is returned. No
    // copy is kept in memory, so a reset takes effect on the next reward.
    const int count = PlayerPrefSave::AllAdCount() + 1;
    PlayerPrefSave::SetAllAdCount(count);  // flushes
    return count;
}

int AdController::LoadAllAdCount() {
    return PlayerPrefSave::AllAdCount();
}

void AdController::ResetAllAdCount() {
    PlayerPrefSave::SetAllAdCount(0);
}
