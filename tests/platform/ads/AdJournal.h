// Listeners that write every ad callback into a shared journal as
// "<tag>:<event>" together with the frame it arrived in, and flag any
// callback that arrives while the test is inside a network call.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/scene/Engine.h"

namespace test {

struct AdJournal {
    tb::Engine* engine = nullptr;
    std::vector<std::string> events;
    std::vector<int64_t> frames;
    bool insideCall = false;  // set by the test around calls into the network
    int synchronousCallbacks = 0;

    void Note(const std::string& what) {
        if (insideCall) ++synchronousCallbacks;
        events.push_back(what);
        frames.push_back(engine ? engine->time().currentFrame() : -1);
    }
    // Runs `fn` (a call into the network) with the synchronous-callback check on.
    template <typename Fn>
    void Call(Fn&& fn) {
        insideCall = true;
        fn();
        insideCall = false;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : events) n += e == what;
        return n;
    }
};

class JournalLoadListener : public tb::AdLoadListener {
public:
    JournalLoadListener(std::shared_ptr<AdJournal> j, std::string tag)
        : journal(std::move(j)), tag(std::move(tag)) {}
    void OnLoaded(tb::AdVideo v) override {
        video = v;
        ++results;
        journal->Note(tag + ":loaded");
        if (onLoaded) onLoaded(v);
    }
    void OnLoadFailed(int code, const std::string&) override {
        failCode = code;
        ++results;
        journal->Note(tag + ":failed");
    }
    void OnCached(tb::AdVideo) override { journal->Note(tag + ":cached"); }

    std::shared_ptr<AdJournal> journal;
    std::string tag;
    tb::AdVideo video;
    int results = 0;
    int failCode = 0;
    std::function<void(tb::AdVideo)> onLoaded;
};

class JournalShowListener : public tb::AdInteractionListener {
public:
    JournalShowListener(std::shared_ptr<AdJournal> j, std::string tag)
        : journal(std::move(j)), tag(std::move(tag)) {}
    void OnShown() override { journal->Note(tag + ":shown"); }
    void OnBarClicked() override { journal->Note(tag + ":bar"); }
    void OnRewardArrived(bool valid, int, const std::string&) override {
        journal->Note(tag + (valid ? ":reward" : ":reward-invalid"));
    }
    void OnCompleted() override { journal->Note(tag + ":completed"); }
    void OnSkipped() override { journal->Note(tag + ":skipped"); }
    void OnClosed(bool watched) override {
        journal->Note(tag + (watched ? ":closed-watched" : ":closed-early"));
    }
    void OnShowFailed(int code, const std::string&) override {
        failCode = code;
        journal->Note(tag + ":show-failed");
    }

    std::shared_ptr<AdJournal> journal;
    std::string tag;
    int failCode = 0;
};

}  // namespace test
