// The correspondence between the objects of a copied tree and their copies,
// handed to Component::OnCloned so copies can point at their own parts.
#pragma once
#include <unordered_map>

#include "platform/scene/Object.h"

namespace tb {

class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    // The copy of an object inside the copied tree, or null.
    Object* CopyOf(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // Points a handle at the copy when its target was part of the copied
    // tree; handles to outside objects stay as they are.
    template <typename T>
    void Remap(Handle<T>& handle) const {
        if (T* target = handle.Get())
            if (Object* copy = CopyOf(static_cast<const Object*>(target))) handle = Handle<T>(static_cast<T*>(copy));
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace tb
