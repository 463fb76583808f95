// The production machines in the automation's state snapshot.
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}

// Appends every machine in play (bought) to `facilities`: name, path,
// type "machine", position, time (seconds left of the run going, 0 when
// idle) and its lines (product, status, materials with their need).
void DescribeMachines(tb::Engine& engine, nlohmann::ordered_json& facilities);
