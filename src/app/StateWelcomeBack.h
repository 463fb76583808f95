// The welcome-back popup in the automation's state snapshot.
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}

// {"shown": the popup shows now, "awaySeconds": the time away measured at
// this start, "away": its line, "lines": [{"kind","name","count","path"}]
// as the popup lists them}; null when the start scene has no such popup.
nlohmann::ordered_json DescribeWelcomeBack(tb::Engine& engine);
