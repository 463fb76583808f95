// The event bus: synchronous, one payload kind per identifier (EventID.h),
// listeners identified by (owner, handler) the way delegates compare.
//
//   Observer::EventDispatcher::Instance().RegisterListener<EventID::OnChangeGold>(this, &UIMain::OnChangeGold);
//   Observer::EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(2.0f);
//
// Components register when they become active and remove the same pairs when
// they become inactive. A post calls a snapshot of the list taken when it
// starts: pairs removed meanwhile still run in that post, pairs added run
// from the next post on; a nested post is dispatched completely at once.
// A handler that throws ends the post; the failure goes back to the poster.
// Posting allocates nothing once the bus has warmed up.
#pragma once
#include <array>
#include <type_traits>
#include <vector>

#include "core/BoundHandler.h"
#include "core/EventID.h"
#include "platform/scene/Component.h"

namespace Observer {

template <typename T>
using HandlerArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

template <typename Owner, EventID id>
struct HandlerOf {
    using type = void (Owner::*)(HandlerArg<PayloadOf<id>>);
};
template <typename Owner, EventID id>
    requires std::is_void_v<PayloadOf<id>>
struct HandlerOf<Owner, id> {
    using type = void (Owner::*)();
};

class EventDispatcher : public tb::Component {
    TB_COMPONENT_NOCLONE(EventDispatcher)
public:
    // The live dispatcher; creates "Singleton - EventDispatcher" in the start
    // scene when there is none.
    static EventDispatcher& Instance();
    static bool HasInstance() { return s_instance != nullptr; }

    template <EventID id, typename Owner>
    void RegisterListener(Owner* owner, typename HandlerOf<Owner, id>::type handler) {
        Slot& slot = slots_[size_t(id)];
        slot.present = true;
        slot.list.push_back(MakeListener<id>(owner, handler));
    }

    template <EventID id, typename Owner>
    void RemoveListener(Owner* owner, typename HandlerOf<Owner, id>::type handler) {
        Slot& slot = slots_[size_t(id)];
        if (!slot.present) return;
        RemoveLastEqual(slot.list, MakeListener<id>(owner, handler));
    }

    template <EventID id>
        requires std::is_void_v<PayloadOf<id>>
    void PostEvent() {
        Dispatch(id, nullptr);
    }
    template <EventID id>
        requires(!std::is_void_v<PayloadOf<id>>)
    void PostEvent(const PayloadOf<id>& payload) {
        Dispatch(id, &payload);
    }

    void ClearAllListener();

    // Inspection for tests and diagnostics.
    bool HasKey(EventID id) const { return slots_[size_t(id)].present; }
    size_t ListenerCount(EventID id) const { return slots_[size_t(id)].list.size(); }

    void Awake() override;
    void OnDestroy() override;

private:
    using Listener = BoundHandler<const void*>;
    struct Slot {
        bool present = false;
        std::vector<Listener> list;
    };

    template <EventID id, typename Owner, typename M>
    static Listener MakeListener(Owner* owner, M handler) {
        return Listener::Make(owner, handler, [](const Listener& self, const void* payload) {
            Owner* o = self.OwnerAs<Owner>();
            const M m = self.MemberAs<M>();
            using P = PayloadOf<id>;
            if constexpr (std::is_void_v<P>) {
                (o->*m)();
            } else {
                (o->*m)(*static_cast<const P*>(payload));
            }
        });
    }

    void Dispatch(EventID id, const void* payload);

    static EventDispatcher* s_instance;
    std::array<Slot, kEventIDCount> slots_;
    // One reusable snapshot buffer per nesting depth.
    std::vector<std::vector<Listener>> snapshots_;
    size_t depth_ = 0;
};

// Shortcuts that take the calling component first (it only marks the caller).
struct EventDispatcherExtension {
    template <EventID id, typename Owner>
    static void RegisterListener(Owner* listener, typename HandlerOf<Owner, id>::type handler) {
        EventDispatcher::Instance().RegisterListener<id>(listener, handler);
    }
    // Safe while the game shuts down: with no dispatcher there is nothing to remove.
    template <EventID id, typename Owner>
    static void RemoveListener(Owner* listener, typename HandlerOf<Owner, id>::type handler) {
        if (EventDispatcher::HasInstance()) EventDispatcher::Instance().RemoveListener<id>(listener, handler);
    }
    template <EventID id>
        requires(!std::is_void_v<PayloadOf<id>>)
    static void PostEvent(const void* /*sender*/, const PayloadOf<id>& payload) {
        EventDispatcher::Instance().PostEvent<id>(payload);
    }
    template <EventID id>
        requires std::is_void_v<PayloadOf<id>>
    static void PostEvent(const void* /*sender*/) {
        EventDispatcher::Instance().PostEvent<id>();
    }
};

}  // namespace Observer
