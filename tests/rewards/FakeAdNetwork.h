// An ad network the test drives by hand: it records what the game asks for
// and lets the test answer each request when it wants to.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace test {

// Requests and start callbacks pile up in vectors until the test calls FinishStart, Fill or
// Refuse; nothing is answered on its own. Fill hands out a numbered video, and that id then
// indexes the interaction listeners and is looked up in the lists of shown and disposed videos, so
// whether a video is loaded is worked out from those records. What happens during playback is left
// to the test too, which reaches the game's listener through ListenerOf.
class FakeAdNetwork final : public tb::AdNetwork {
public:
    struct Load {
        tb::AdKind kind;
        tb::AdSlot slot;
        std::shared_ptr<tb::AdLoadListener> listener;
        // Answered requests stay in the list: Count still includes them, while Open passes over
        // them.
        bool answered = false;
    };

    void Initialize(const tb::AdConfig& c) override {
        config = c;
        ++initializeCalls;
    }
    void Start(tb::AdStartCallback done) override { startCallbacks.push_back(std::move(done)); }
    void LoadRewardVideoAd(const tb::AdSlot& slot, std::shared_ptr<tb::AdLoadListener> l) override {
        loads.push_back({tb::AdKind::Reward, slot, std::move(l)});
    }
    void LoadFullScreenVideoAd(const tb::AdSlot& slot, std::shared_ptr<tb::AdLoadListener> l) override {
        loads.push_back({tb::AdKind::FullScreen, slot, std::move(l)});
    }
    bool IsLoaded(tb::AdVideo video) const override {
        // One Show or Dispose is enough to end this for good, since ids are not reused.
        return video && !IsDisposed(video) && std::count(shows.begin(), shows.end(), video.id) == 0;
    }
    void SetInteractionListener(tb::AdVideo video, std::shared_ptr<tb::AdInteractionListener> l) override {
        // The id is the index, so id 3 grows the list to four entries; ids without a listener hold
        // null.
        if (video.id >= listeners.size()) listeners.resize(video.id + 1);
        listeners[video.id] = std::move(l);
    }
    void Show(tb::AdVideo video) override { shows.push_back(video.id); }
    void Dispose(tb::AdVideo video) override { disposed.push_back(video.id); }

    // ---- Test side ----
    void FinishStart(bool success) {
        for (auto& cb : startCallbacks) cb(success, success ? "ready" : "no network");
        // A later FinishStart answers only the Start calls made since this one.
        startCallbacks.clear();
    }
    int Count(tb::AdKind kind) const {
        return int(
            std::count_if(loads.begin(), loads.end(), [kind](const Load& l) { return l.kind == kind; }));
    }
    // The oldest unanswered request of that kind, or null.
    Load* Open(tb::AdKind kind) {
        for (auto& l : loads)
            if (l.kind == kind && !l.answered) return &l;
        return nullptr;
    }
    // Answers the oldest open request of that kind with a new video.
    tb::AdVideo Fill(tb::AdKind kind) {
        Load* l = Open(kind);
        if (!l) return {};
        l->answered = true;
        const tb::AdVideo video{nextId++, kind};
        l->listener->OnLoaded(video);
        l->listener->OnCached(video);
        return video;
    }
    void Refuse(tb::AdKind kind) {
        if (Load* l = Open(kind)) {
            // Marked before the listener runs, so a Fill or Refuse made from inside the callback
            // takes the next request.
            l->answered = true;
            l->listener->OnLoadFailed(20001, "no fill");
        }
    }
    tb::AdInteractionListener* ListenerOf(tb::AdVideo video) const {
        // Null both for an id past the end and for one that never got a listener; the list keeps
        // ownership.
        return video.id < listeners.size() ? listeners[video.id].get() : nullptr;
    }
    bool IsDisposed(tb::AdVideo video) const {
        return std::count(disposed.begin(), disposed.end(), video.id) > 0;
    }

    tb::AdConfig config;
    int initializeCalls = 0;
    std::vector<tb::AdStartCallback> startCallbacks;
    std::vector<Load> loads;
    std::vector<std::shared_ptr<tb::AdInteractionListener>> listeners;
    std::vector<uint64_t> shows;
    std::vector<uint64_t> disposed;
    uint64_t nextId = 1;
};

}  // namespace test
