// The fruit trees' part of the automation's state snapshot.
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace tb {
class Engine;
}

// Appends one entry of `type` "tree" per tree in play to `facilities`.
void AddTreeFacilities(tb::Engine& engine, nlohmann::ordered_json& facilities);
