// The static accessor of a service that exists once in a game (`instance`):
// the first copy to wake claims it and clears it when it is destroyed; a
// second copy that wakes while the first lives removes itself (its object
// is destroyed at the end of the frame and the copy does nothing until
// then), so a scene that brings its own copy of a long-lived service leaves
// the first in place.
//
//   void AudioManager::Awake() {
//       if (!tb::ClaimInstance(instance, *this)) return;
//       ...
//   }
//   void AudioManager::OnDestroy() {
//       if (!tb::ReleaseInstance(instance, *this)) return;
//       ...
//   }
#pragma once

namespace tb {

class Component;

// Logs the duplicate, switches it off and destroys its object.
void RemoveSecondCopy(Component& copy);

// True when `self` holds the accessor now; false when another copy does and
// `self` was removed.
template <typename T>
bool ClaimInstance(T*& slot, T& self) {
    if (slot && slot != &self) {
        RemoveSecondCopy(self);
        return false;
    }
    slot = &self;
    return true;
}

// Clears the accessor if `self` holds it; false for a removed second copy.
template <typename T>
bool ReleaseInstance(T*& slot, const T& self) {
    if (slot != &self) return false;
    slot = nullptr;
    return true;
}

}  // namespace tb
