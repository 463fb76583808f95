// A local ad network for the desktop build, headless runs and tests. It keeps
// the client contract of AdNetwork.h on game time:
//  - loads finish `loadLatency` seconds after the request (never in the same
//    frame), and get a video with probability `fillRate` (seeded from the
//    engine's random numbers, so a seed replays the same fills);
//  - every callback is queued and delivered at the start of a later frame;
//  - a shown video is a full-screen overlay whose state the UI draws
//    (Overlay()); a rewarded video reports its reward when it has played to
//    the end, before its close; a full-screen video is a short card.
// What the viewer does is a policy: the player closes the overlay
// (Interactive, through CloseAd()), or, for headless runs and tests, the
// next videos are watched to the end, closed as soon as they can be, or fail.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdSettings.h"
#include "platform/base/Random.h"

namespace tb {

class Engine;

enum class AdPolicy {
    Interactive,  // the viewer closes the overlay (CloseAd); the reward comes at the end of the video
    Watch,        // played to the end: reward (rewarded videos), then closed
    Close,        // closed as soon as the close button shows: no reward, closed with watchedToEnd false
    Fail,         // loads fail, shows fail, a video on screen breaks off
};

// "interactive", "watch", "close", "fail".
const char* AdPolicyName(AdPolicy policy);
bool ParseAdPolicy(std::string_view text, AdPolicy& out);

// What the overlay shows this frame.
struct AdOverlayState {
    bool showing = false;
    AdKind kind = AdKind::Reward;  // meaningful while showing
    float secondsLeft = 0.0f;      // of the video's countdown; 0 once it has played to the end
    float progress = 0.0f;         // 0..1 of the video played, for the animated picture
    bool closeAvailable = false;   // the close button is shown and works
    float closeIn = 0.0f;          // seconds until the close button shows; 0 once it is there
    bool ended = false;            // played to the end (a rewarded video has earned its reward)
};

class SimulatedAdNetwork final : public AdNetwork {
public:
    // `engine` must outlive the network.
    SimulatedAdNetwork(Engine& engine, const AdSettings& settings);
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;
    ~SimulatedAdNetwork() override;

    // AdNetwork.
    void Initialize(const AdConfig& config) override;
    void Start(AdStartCallback done) override;
    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) override;
    void LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) override;
    bool IsLoaded(AdVideo video) const override;
    void SetInteractionListener(AdVideo video, std::shared_ptr<AdInteractionListener> listener) override;
    void Show(AdVideo video) override;
    void Dispose(AdVideo video) override;

    // What the next videos do (see AdPolicy); Watch by default.
    void SetPolicy(AdPolicy policy) { policy_ = policy; }
    AdPolicy policy() const { return policy_; }

    const AdOverlayState& Overlay() const { return overlay_; }
    // The viewer presses the overlay's close button. False (and nothing
    // happens) when no video is on screen or the button is not there yet.
    bool CloseAd();
    // The viewer taps the overlay's call-to-action bar.
    bool ClickBar();

    const AdSettings& settings() const { return settings_; }
    const AdConfig& config() const { return config_; }
    bool started() const { return started_; }
    // Callbacks waiting for a later frame, and videos not released yet.
    size_t PendingCallbacks() const { return queue_.size(); }
    size_t VideoCount() const { return videos_.size(); }

private:
    enum class VideoState { Loaded, Showing, Closed };
    struct Video {
        AdKind kind = AdKind::Reward;
        VideoState state = VideoState::Loaded;
        bool disposed = false;
        std::shared_ptr<AdInteractionListener> listener;
    };
    struct Pending {
        int64_t queuedFrame;
        double due;
        std::function<void()> deliver;
    };

    void Queue(double delay, std::function<void()> deliver);
    // Queues one event for the listener now attached to the video.
    void Notify(uint64_t id, std::function<void(AdInteractionListener&)> event);
    void Load(AdKind kind, const AdSlot& slot, std::shared_ptr<AdLoadListener> listener);
    void FinishLoad(AdKind kind, const std::string& slotId, const std::shared_ptr<AdLoadListener>& listener);
    // Start of every frame: due callbacks, then the overlay's clock.
    void Pump();
    void AdvanceOverlay(double now);
    void CloseShowing();
    float LengthOf(AdKind kind) const;
    float CloseDelayOf(AdKind kind) const;

    Engine& engine_;
    AdSettings settings_;
    Random random_;
    int hookId_ = 0;
    AdPolicy policy_ = AdPolicy::Watch;
    AdConfig config_;
    bool initialized_ = false;
    bool started_ = false;
    std::vector<Pending> queue_;
    std::map<uint64_t, Video> videos_;
    uint64_t nextId_ = 1;
    uint64_t showingId_ = 0;  // 0: nothing on screen
    double showStart_ = 0.0;
    AdOverlayState overlay_;
};

}  // namespace tb
