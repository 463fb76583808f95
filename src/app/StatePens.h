// The animal pens in the automation's state snapshot (docs/automation.md).
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace tb {
class Engine;
}

// Appends one entry of type "pen" per pen in play to `facilities`.
void AddPenFacilities(tb::Engine& engine, nlohmann::ordered_json& facilities);
