#include "core/EventDispatcher.h"

#include <stdexcept>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SingleInstance.h"

namespace Observer {

EventDispatcher* EventDispatcher::s_instance = nullptr;

EventDispatcher& EventDispatcher::Instance() {
    if (s_instance) return *s_instance;
    tb::Engine* engine = tb::Engine::Current();
    if (!engine || engine->scenes().loadedScenes().empty())
        throw std::logic_error("the event bus was asked for with no game running");
    // The start scene lives for the whole run, so listeners of its services
    // are never lost when a play scene unloads.
    tb::Scene& startScene = *engine->scenes().loadedScenes().front();
    tb::GameObject& holder = startScene.CreateObject("Singleton - EventDispatcher");
    EventDispatcher& created = holder.AddComponent<EventDispatcher>();
    // A scene under construction defers Awake; the bus is needed now.
    if (!s_instance) s_instance = &created;
    return *s_instance;
}

void EventDispatcher::Awake() {
    tb::ClaimInstance(s_instance, *this);
}

void EventDispatcher::OnDestroy() {
    if (tb::ReleaseInstance(s_instance, *this)) ClearAllListener();
}

void EventDispatcher::ClearAllListener() {
    for (auto& slot : slots_) {
        slot.present = false;
        slot.list.clear();
    }
}

void EventDispatcher::Dispatch(EventID id, const void* payload) {
    Slot& slot = slots_[size_t(id)];
    if (!slot.present) return;
    if (slot.list.empty()) {
        slot.present = false;
        return;
    }
    if (snapshots_.size() <= depth_) snapshots_.resize(depth_ + 1);
    std::vector<Listener>& snapshot = snapshots_[depth_];
    snapshot.assign(slot.list.begin(), slot.list.end());
    struct DepthGuard {
        size_t& depth;
        explicit DepthGuard(size_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    // Index loop over this depth's buffer: a nested post uses the next one.
    for (size_t i = 0; i < snapshots_[guard.depth - 1].size(); ++i) {
        const Listener l = snapshots_[guard.depth - 1][i];
        l(payload);
    }
}

}  // namespace Observer
