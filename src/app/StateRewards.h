// The rewards in the automation state snapshot: the map chest among the
// facilities, the fortune wheel and the free gem shop's video count.
#pragma once
#include <nlohmann/json.hpp>

namespace tb {
class Engine;
}

// Appends the chest to state["facilities"] (when the farm is loaded) and
// sets state["wheel"] and state["freeGemShop"].
void DescribeRewards(tb::Engine& engine, nlohmann::ordered_json& state);
