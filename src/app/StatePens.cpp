/*
 * Copies the pen snapshots from DescribePens into the shared facility list, marked with the type
 * "pen".
 */
#include "app/StatePens.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "farm/PenState.h"

void AddPenFacilities(tb::Engine& engine, nlohmann::ordered_json& facilities) {
    // Positions and times are cut to three decimals, so 2.71828 is written as 2.718. Counts and
    // ids pass through unchanged.
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    for (const PenSnapshot& pen : DescribePens(engine)) {
        facilities.push_back(nlohmann::ordered_json{
            {"name", pen.name},
            {"path", pen.path},
            {"type", "pen"},
            {"position", nlohmann::ordered_json::array({round3(pen.position.x), round3(pen.position.y), round3(pen.position.z)})},
            {"status", pen.status},
            {"time", round3(pen.secondsLeft)},
            {"food", pen.idFood},
            {"foodNeed", pen.foodNeed},
            {"product", pen.idProduct},
            {"pieces", pen.pieces}});
    }
}
