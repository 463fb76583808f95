// A callback made of an owner and one of its member functions, comparable
// the way delegates are: two handlers are equal when both the owner and the
// member function are the same. Used by the event bus and the game state
// subscribers, which must remove exactly the pair they registered.
#pragma once
#include <cstring>
#include <vector>

template <typename... Args>
class BoundHandler {
public:
    using Thunk = void (*)(const BoundHandler&, Args...);

    // A handler calling owner->*member(args...).
    template <typename Owner, typename Member>
    static BoundHandler Make(Owner* owner, Member member, Thunk thunk) {
        static_assert(sizeof(Member) <= sizeof(member_), "member function pointer too large");
        BoundHandler h;
        h.owner_ = static_cast<void*>(owner);
        std::memcpy(h.member_, &member, sizeof(Member));
        h.thunk_ = thunk;
        return h;
    }
    template <typename Owner>
    static BoundHandler Method(Owner* owner, void (Owner::*member)(Args...)) {
        using Member = void (Owner::*)(Args...);
        return Make(owner, member, [](const BoundHandler& self, Args... args) {
            (self.template OwnerAs<Owner>()->*self.template MemberAs<Member>())(args...);
        });
    }

    void operator()(Args... args) const { thunk_(*this, args...); }

    template <typename Owner>
    Owner* OwnerAs() const {
        return static_cast<Owner*>(owner_);
    }
    template <typename Member>
    Member MemberAs() const {
        Member m;
        std::memcpy(&m, member_, sizeof(Member));
        return m;
    }

    bool operator==(const BoundHandler& o) const {
        return owner_ == o.owner_ && thunk_ == o.thunk_ && std::memcmp(member_, o.member_, sizeof member_) == 0;
    }

private:
    void* owner_ = nullptr;
    Thunk thunk_ = nullptr;
    alignas(8) unsigned char member_[32] = {};
};

// Removes the last entry equal to `handler` (a pair registered twice is
// removed one at a time); false when none is equal.
template <typename... Args>
bool RemoveLastEqual(std::vector<BoundHandler<Args...>>& list, const BoundHandler<Args...>& handler) {
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == handler) {
            list.erase(list.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}
