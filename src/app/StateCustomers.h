// The automation's view of the customers at the counter (docs/automation.md).
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}

// Every customer present, in the order they were sent: walking in, waiting
// or leaving, with the spot held and the wish against the stock.
nlohmann::ordered_json DescribeCustomers(tb::Engine& engine);
