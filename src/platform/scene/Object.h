// Base of everything that lives in a scene (game objects and components):
// a liveness token that weak handles observe, so a handle reads empty once
// its object has been destroyed.
#pragma once
#include <memory>

namespace tb {

class Object {
public:
    Object();
    // A copy is a new object: it gets a token of its own.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    // The token shared with weak handles; emptied when the object dies.
    std::weak_ptr<Object*> Token() const { return token_; }

protected:
    // Called by the owner right before deletion so handles stop resolving
    // even while the destructor chain runs.
    void KillToken() { *token_ = nullptr; }

private:
    std::shared_ptr<Object*> token_;
};

// A weak reference to an object of type T: reads null once the object is
// destroyed. Cheap to copy; never keeps the object alive.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {
        if (object) token_ = static_cast<const Object*>(object)->Token();
    }

    T* Get() const {
        auto t = token_.lock();
        return t && *t ? static_cast<T*>(*t) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { token_.reset(); }

private:
    std::weak_ptr<Object*> token_;
};

}  // namespace tb
