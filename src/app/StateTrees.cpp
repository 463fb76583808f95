/*
 * Copies the tree snapshots from DescribeTrees into the shared facility list, marked with the type
 * "tree".
 */
#include "app/StateTrees.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "farm/TreeState.h"

void AddTreeFacilities(tb::Engine& engine, nlohmann::ordered_json& facilities) {
    // Keeps three decimals for positions and the time left, so 0.12345 is written as 0.123.
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    for (const TreeSnapshot& tree : DescribeTrees(engine)) {
        facilities.push_back(nlohmann::ordered_json{
            {"name", tree.name},
            {"path", tree.path},
            {"type", "tree"},
            {"position", nlohmann::ordered_json::array({round3(tree.position.x), round3(tree.position.y), round3(tree.position.z)})},
            {"status", tree.status},
            {"time", round3(tree.secondsLeft)},
            {"product", tree.idProduct},
            {"fruits", tree.fruits},
            {"harvesting", tree.harvesting}});
    }
}
