// The flat ring that marks a facility's zone on the ground. The shipped
// model set has no marker, so the ring is described here and handed to the
// renderer the first time a marker is made (a model file of the same name
// takes precedence).
#pragma once

namespace tb {
class Engine;
}

inline constexpr const char* kRingModel = "zone_ring";

// Registers the ring with the game's renderer when it has none; without a
// scene view (headless tests) there is nothing to draw and nothing to do.
void EnsureRingModel(tb::Engine& engine);
