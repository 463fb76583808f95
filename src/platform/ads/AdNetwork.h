// The ad network client contract: what the game passes to an ad network and
// what it relies on. Header only, so game code can hold the interface without
// linking an implementation.
//
// Contract every implementation keeps:
//  - exactly one load result (OnLoaded or OnLoadFailed) per load request;
//    OnCached may follow a successful load;
//  - every callback arrives on the main loop, never synchronously inside the
//    call that caused it (at the earliest in the next frame);
//  - for a rewarded video that the viewer earns, OnRewardArrived comes before
//    OnClosed;
//  - a disposed video handle is never used again by the game.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

enum class AdKind { Reward, FullScreen };

// "reward" or "interstitial" (the automation's names).
inline const char* AdKindName(AdKind kind) {
    return kind == AdKind::Reward ? "reward" : "interstitial";
}

// Error codes of failed loads and shows.
namespace AdError {
inline constexpr int NoFill = 20001;         // the network had no video for the slot
inline constexpr int NotStarted = 40000;     // loaded before the start callback came
inline constexpr int UnknownSlot = 40006;    // slot id not known, or of the other kind
inline constexpr int Refused = 40020;        // refused on purpose (test policy "fail")
inline constexpr int NotLoaded = 50001;      // shown while not loaded (never, already shown, disposed)
inline constexpr int Busy = 50002;           // shown while another video is on screen
inline constexpr int PlaybackError = 50003;  // the video could not be played
}  // namespace AdError

// What the network may use of the device.
struct AdPrivacyConfig {
    bool mayUsePhoneState = false;
    bool mayUseAudioRecording = true;
    bool mayUseLocation = true;
};

// Configuration handed over once, before the network starts.
struct AdConfig {
    std::string appId;
    std::string appName;
    bool useMediation = true;
    bool debug = false;
    int themeStatus = 0;
    bool allowShowNotify = true;  // notifications on downloads
    bool supportMultiProcess = false;
    std::vector<int> directDownloadNetworkTypes;  // the network's own network-type codes
    AdPrivacyConfig privacy;
};

enum class AdOrientation { Vertical, Horizontal };

// One load request's placement.
struct AdSlot {
    std::string slotId;
    std::string userId;
    AdOrientation orientation = AdOrientation::Vertical;
    std::string mediationSlot;  // empty: the default mediation slot
};

// A loaded video; id 0 is "none".
struct AdVideo {
    uint64_t id = 0;
    AdKind kind = AdKind::Reward;

    explicit operator bool() const { return id != 0; }
    bool operator==(const AdVideo& other) const { return id == other.id; }
};

// Result of one load request. A fresh listener is given with every request.
class AdLoadListener {
public:
    virtual ~AdLoadListener() = default;
    virtual void OnLoaded(AdVideo video) = 0;
    virtual void OnLoadFailed(int code, const std::string& message) = 0;
    // The video's media is ready on the device (after OnLoaded).
    virtual void OnCached(AdVideo) {}
};

// Events of a video being shown, on the listener attached to it.
class AdInteractionListener {
public:
    virtual ~AdInteractionListener() = default;
    virtual void OnShown() {}
    virtual void OnBarClicked() {}
    // Rewarded videos only; comes before OnClosed when the viewer earned it.
    virtual void OnRewardArrived(bool /*valid*/, int /*rewardType*/, const std::string& /*extra*/) {}
    // Played to the end.
    virtual void OnCompleted() {}
    // Closed before the end.
    virtual void OnSkipped() {}
    virtual void OnClosed(bool /*watchedToEnd*/) {}
    // The show did not happen, or playback broke off (playback error).
    virtual void OnShowFailed(int /*code*/, const std::string& /*message*/) {}
};

using AdStartCallback = std::function<void(bool success, const std::string& message)>;

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Configure and initialise; nothing is returned.
    virtual void Initialize(const AdConfig& config) = 0;
    // Starts the network; `done` comes once, later, on the main loop.
    virtual void Start(AdStartCallback done) = 0;

    virtual void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) = 0;
    virtual void LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) = 0;
    // Loaded, not shown yet and not disposed.
    virtual bool IsLoaded(AdVideo video) const = 0;

    // Later events of the video go to this listener (replacing an earlier one).
    virtual void SetInteractionListener(AdVideo video, std::shared_ptr<AdInteractionListener> listener) = 0;
    // Plays the video over the game; failures come as OnShowFailed.
    virtual void Show(AdVideo video) = 0;
    // The game is done with the handle. A video on screen finishes its show
    // (its events still come) and is released after its close.
    virtual void Dispose(AdVideo video) = 0;
};

}  // namespace tb
