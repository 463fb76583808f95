// The order board in the automation state: each order with its lines
// against the stock, its rewards and whether it can be claimed now or its
// card counts down to the next order.
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}

// {"open": bool, "list": [{"slot", "name", "lines": [{"id","need","have"}],
// "gold", "exp", "ready", "countdown"}]}; null while the farm is not loaded.
nlohmann::ordered_json DescribeOrders(tb::Engine& engine);
