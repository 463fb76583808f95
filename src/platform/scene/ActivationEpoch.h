// Internal to the scene layer: a count that grows whenever a component may
// have stopped being active and enabled (a component switched off, an
// object deactivated or moved to another parent, a component destroyed).
// The frame loop uses it to skip re-checking, component by component, a
// list it has just collected while nothing of the kind happened.
#pragma once
#include <cstdint>

namespace tb::scene_detail {

inline uint64_t g_activationEpoch = 0;

inline void NoteActivationChange() { ++g_activationEpoch; }

}  // namespace tb::scene_detail
