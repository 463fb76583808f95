// The key and controller focus in the automation state snapshot.
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}

// Sets state["focus"]: {"path": the focused button's interface path or
// null, "ring": whether its highlight shows, "scope": the path of the
// object whose buttons take the focus or null}.
void DescribeFocus(tb::Engine& engine, nlohmann::ordered_json& state);
