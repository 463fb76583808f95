// The storage house and the main house in the automation's state snapshot:
// what the storage holds, whether its list and sell panel are open, and the
// main house with its ring (docs/automation.md).
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}
struct Catalogue;

// Appends one entry per storage house and main house of the loaded scenes.
void DescribeStorage(tb::Engine& engine, const Catalogue& catalogue, nlohmann::ordered_json& facilities);
