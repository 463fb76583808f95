// The simulated ad network: a queue of callbacks pumped at the start of each
// frame, a table of loaded videos, and the overlay of the one on screen.
#include "platform/ads/SimulatedAdNetwork.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace tb {
namespace {
constexpr double kTimeSlack = 1e-9;  // game time is a compensated sum; due times compare with slack
constexpr int kRewardType = 0;       // the one kind of reward this network hands out
}  // namespace

const char* AdPolicyName(AdPolicy policy) {
    switch (policy) {
        case AdPolicy::Interactive:
            return "interactive";
        case AdPolicy::Watch:
            return "watch";
        case AdPolicy::Close:
            return "close";
        case AdPolicy::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumeration.
    return "watch";
}

bool ParseAdPolicy(std::string_view text, AdPolicy& out) {
    // Compares against AdPolicyName, so the spellings live in one place. The match is exact and
    // case-sensitive, and an unknown text leaves the output as it was.
    for (AdPolicy p : {AdPolicy::Interactive, AdPolicy::Watch, AdPolicy::Close, AdPolicy::Fail}) {
        if (text == AdPolicyName(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

// One number from the engine's generator seeds a separate one, so later fill draws do not advance
// the engine's own sequence. The hook makes Pump run in the Input phase of each frame.
SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, const AdSettings& settings)
    : engine_(engine), settings_(settings), random_(engine.random().NextU64()) {
    hookId_ = engine_.AddHook(FramePhase::Input, [this] { Pump(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // The hook's function holds a pointer to this object, so it must be gone before the object is.
    engine_.RemoveHook(hookId_);
}

void SimulatedAdNetwork::Initialize(const AdConfig& config) {
    config_ = config;
    initialized_ = true;
    Log::Debug("ads: initialised for application {} \"{}\"", config.appId, config.appName);
}

void SimulatedAdNetwork::Start(AdStartCallback done) {
    if (!done) return;
    // The checks run on delivery, not now, so Initialize may still follow Start within the same
    // frame. Loads succeed only after started_ has been set here; without a callback nothing is
    // queued and it stays false.
    Queue(0.0, [this, done = std::move(done)] {
        if (!initialized_) {
            done(false, "the ad network was started before it was initialised");
        } else if (config_.appId != settings_.applicationId) {
            done(false, "unknown application id " + config_.appId);
        } else {
            started_ = true;
            done(true, "simulated ad network ready");
        }
    });
}

void SimulatedAdNetwork::LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) {
    Load(AdKind::Reward, slot, std::move(listener));
}

void SimulatedAdNetwork::LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) {
    Load(AdKind::FullScreen, slot, std::move(listener));
}

void SimulatedAdNetwork::Load(AdKind kind, const AdSlot& slot, std::shared_ptr<AdLoadListener> listener) {
    if (!listener) {
        Log::Warn("ads: a {} load without a listener was ignored", AdKindName(kind));
        return;
    }
    // The slot id is copied because the caller's slot may be gone when the result is due. The
    // shared pointer likewise keeps the listener alive until then.
    Queue(settings_.loadLatency, [this, kind, slotId = slot.slotId, listener = std::move(listener)] {
        FinishLoad(kind, slotId, listener);
    });
}

// The outcome is decided when the result is due, so a policy set meanwhile
// applies to loads already under way.
void SimulatedAdNetwork::FinishLoad(AdKind kind, const std::string& slotId,
                                    const std::shared_ptr<AdLoadListener>& listener) {
    const std::string& expected =
        kind == AdKind::Reward ? settings_.rewardSlotId : settings_.fullScreenSlotId;
    // The first matching reason decides the error code: a wrong slot id on a network that has not
    // started reports NotStarted, not UnknownSlot.
    if (!started_) {
        listener->OnLoadFailed(AdError::NotStarted, "the ad network has not been started");
    } else if (slotId != expected) {
        listener->OnLoadFailed(AdError::UnknownSlot,
                               "no " + std::string(AdKindName(kind)) + " slot " + slotId);
    } else if (policy_ == AdPolicy::Fail) {
        listener->OnLoadFailed(AdError::Refused, "load refused (policy \"fail\")");
    } else if (settings_.fillRate < 1.0f && !(random_.Value() < settings_.fillRate)) {
        // With a fill rate of 0.25, a draw of 0.3 ends here and a draw of 0.2 gets a video. At a
        // rate of 1 no number is drawn at all.
        listener->OnLoadFailed(AdError::NoFill, "no video to fill the slot");
    } else {
        const uint64_t id = nextId_++;
        Video record;
        record.kind = kind;
        // The record must exist before OnLoaded is called, since the listener may attach itself to
        // the video or show it from inside that call.
        videos_.emplace(id, std::move(record));
        const AdVideo video{id, kind};
        listener->OnLoaded(video);
        // Queued rather than called, so OnCached comes in a later frame than OnLoaded.
        Queue(0.0, [listener, video] { listener->OnCached(video); });
    }
}

bool SimulatedAdNetwork::IsLoaded(AdVideo video) const {
    auto it = videos_.find(video.id);
    return it != videos_.end() && !it->second.disposed && it->second.state == VideoState::Loaded;
}

void SimulatedAdNetwork::SetInteractionListener(AdVideo video,
                                                std::shared_ptr<AdInteractionListener> listener) {
    auto it = videos_.find(video.id);
    if (it == videos_.end() || it->second.disposed) {
        Log::Warn("ads: listener for unknown video {} ignored", video.id);
        return;
    }
    it->second.listener = std::move(listener);
}

// An unknown or disposed video is only logged; the other refusals reach its listener as
// OnShowFailed in a later frame. A refusal because another video is on screen also leaves this one
// loaded, so it can be tried again.
void SimulatedAdNetwork::Show(AdVideo video) {
    auto it = videos_.find(video.id);
    if (it == videos_.end() || it->second.disposed) {
        Log::Warn("ads: show of unknown video {} ignored", video.id);
        return;
    }
    if (it->second.state != VideoState::Loaded) {
        Notify(video.id, [](AdInteractionListener& l) {
            l.OnShowFailed(AdError::NotLoaded, "the video was already shown");
        });
        return;
    }
    if (showingId_ != 0) {
        Notify(video.id,
               [](AdInteractionListener& l) { l.OnShowFailed(AdError::Busy, "another video is on screen"); });
        return;
    }
    if (policy_ == AdPolicy::Fail) {
        // The video stays loaded: it can be shown once the failure is gone.
        Notify(video.id, [](AdInteractionListener& l) {
            l.OnShowFailed(AdError::PlaybackError, "the video could not be played");
        });
        return;
    }
    it->second.state = VideoState::Showing;
    showingId_ = video.id;
    showStart_ = engine_.time().time();
    // Starts from a fresh state so that nothing of the previous video, above all its ended flag,
    // carries over. With the default settings a rewarded video begins with 15 seconds left and can
    // be closed in 5.
    overlay_ = AdOverlayState{};
    overlay_.showing = true;
    overlay_.kind = it->second.kind;
    overlay_.secondsLeft = LengthOf(overlay_.kind);
    overlay_.closeIn = CloseDelayOf(overlay_.kind);
    overlay_.closeAvailable = overlay_.closeIn <= 0.0f;
    Notify(video.id, [](AdInteractionListener& l) { l.OnShown(); });
}

void SimulatedAdNetwork::Dispose(AdVideo video) {
    auto it = videos_.find(video.id);
    if (it == videos_.end()) return;
    if (it->second.state == VideoState::Showing) {
        // The record must outlast the show because Notify finds the listener through it. Until
        // CloseShowing erases it, IsLoaded, Show and SetInteractionListener already treat the
        // video as gone.
        it->second.disposed = true;  // released after its close
    } else {
        videos_.erase(it);
    }
}

bool SimulatedAdNetwork::CloseAd() {
    // Refused until the close delay has passed, and also when nothing is on screen.
    if (showingId_ == 0 || !overlay_.closeAvailable) return false;
    CloseShowing();
    return true;
}

bool SimulatedAdNetwork::ClickBar() {
    if (showingId_ == 0) return false;
    Notify(showingId_, [](AdInteractionListener& l) { l.OnBarClicked(); });
    return true;
}

// Stores the current frame along with the due time, so Pump can hold back even a delay of 0 until
// a later frame. A load requested at 10.0 with a latency of 0.5 is due at 10.5.
void SimulatedAdNetwork::Queue(double delay, std::function<void()> deliver) {
    queue_.push_back(
        Pending{engine_.time().currentFrame(), engine_.time().time() + delay, std::move(deliver)});
}

void SimulatedAdNetwork::Notify(uint64_t id, std::function<void(AdInteractionListener&)> event) {
    auto it = videos_.find(id);
    // The listener is taken now, not on delivery. Events already queued therefore still reach it
    // after the record is erased or another listener is attached.
    std::shared_ptr<AdInteractionListener> listener = it == videos_.end() ? nullptr : it->second.listener;
    if (!listener) return;  // nobody listens to this video
    Queue(0.0, [listener = std::move(listener), event = std::move(event)] { event(*listener); });
}

void SimulatedAdNetwork::Pump() {
    const int64_t frame = engine_.time().currentFrame();
    const double now = engine_.time().time();
    // Take what is due first: callbacks may queue more, which wait for a
    // later frame.
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (auto& p : queue_) {
        // Both conditions must hold: a call made in frame 7 is delivered in frame 8 at the
        // earliest, however short its delay. Entries that are due keep the order in which they
        // were queued, on which the sequence of reward before close depends.
        if (p.queuedFrame < frame && p.due <= now + kTimeSlack)
            due.push_back(std::move(p));
        else
            later.push_back(std::move(p));
    }
    // Replaced before anything is delivered, so what the callbacks queue lands in the new list and
    // does not disturb the loop below.
    queue_ = std::move(later);
    for (auto& p : due) {
        // Caught one by one, so a callback that throws a standard exception does not cost the
        // others their delivery.
        try {
            p.deliver();
        } catch (const std::exception& e) {
            Log::Error("ads: a callback failed: {}", e.what());
        }
    }
    // Runs after the callbacks, so a video shown by one of them is already advanced in this frame,
    // with no time elapsed.
    AdvanceOverlay(now);
}

void SimulatedAdNetwork::AdvanceOverlay(double now) {
    if (showingId_ == 0) return;
    const float length = LengthOf(overlay_.kind);
    const float delay = CloseDelayOf(overlay_.kind);
    const float elapsed = float(now - showStart_);
    // Six seconds into a rewarded video of 15 with a close delay of 5, there are 9 seconds left,
    // progress is 0.4 and closing is available.
    overlay_.secondsLeft = std::max(0.0f, length - elapsed);
    overlay_.progress = std::clamp(elapsed / length, 0.0f, 1.0f);
    overlay_.closeIn = std::max(0.0f, delay - elapsed);
    overlay_.closeAvailable = elapsed + float(kTimeSlack) >= delay;
    if (!overlay_.ended && elapsed + float(kTimeSlack) >= length) {
        // This flag makes the end count once: without it OnCompleted and the reward would be
        // queued again in each frame the video stays up. It also tells CloseShowing that the video
        // was watched.
        overlay_.ended = true;
        overlay_.secondsLeft = 0.0f;
        overlay_.progress = 1.0f;
        overlay_.closeAvailable = true;
        Notify(showingId_, [](AdInteractionListener& l) { l.OnCompleted(); });
        if (overlay_.kind == AdKind::Reward)
            Notify(showingId_, [](AdInteractionListener& l) { l.OnRewardArrived(true, kRewardType, ""); });
    }
    // Comes after the end has been handled, so under Watch the completion and reward are already
    // queued when the close is.
    switch (policy_) {
        case AdPolicy::Interactive:
            break;
        case AdPolicy::Watch:
            if (overlay_.ended) CloseShowing();
            break;
        case AdPolicy::Close:
            // With the default delays a rewarded video closes after 5 of its 15 seconds: the
            // listener gets OnSkipped and OnClosed(false), and no reward. If the delay equals the
            // length, the video ends first and counts as watched.
            if (overlay_.closeAvailable) CloseShowing();
            break;
        case AdPolicy::Fail:
            // This applies when the policy turns to Fail during a show; Show itself refuses to
            // begin one under that policy. The close events follow this failure.
            Notify(showingId_, [](AdInteractionListener& l) {
                l.OnShowFailed(AdError::PlaybackError, "playback broke off");
            });
            CloseShowing();
            break;
    }
}

void SimulatedAdNetwork::CloseShowing() {
    // The id and the watched flag are saved first, because the overlay and the showing id are
    // reset before the record is dealt with.
    const uint64_t id = showingId_;
    const bool watched = overlay_.ended;
    if (!watched) Notify(id, [](AdInteractionListener& l) { l.OnSkipped(); });
    Notify(id, [watched](AdInteractionListener& l) { l.OnClosed(watched); });
    // The screen is free from here on, so another video can be shown before the listener has
    // received OnClosed.
    showingId_ = 0;
    overlay_ = AdOverlayState{};
    auto it = videos_.find(id);
    if (it == videos_.end()) return;
    if (it->second.disposed) {
        // Erased only after the close events were queued, since Notify would no longer find the
        // listener.
        videos_.erase(it);
    } else {
        // A closed video keeps its record until it is disposed, and showing it again is answered
        // with NotLoaded.
        it->second.state = VideoState::Closed;
    }
}

// AdvanceOverlay divides by this length; ParseAdSettings accepts only lengths above 0.
float SimulatedAdNetwork::LengthOf(AdKind kind) const {
    return kind == AdKind::Reward ? settings_.rewardVideoLength : settings_.fullScreenVideoLength;
}

float SimulatedAdNetwork::CloseDelayOf(AdKind kind) const {
    return kind == AdKind::Reward ? settings_.rewardCloseDelay : settings_.fullScreenCloseDelay;
}

}  // namespace tb
