/*
 * Describes the decoration room from the save and the catalogue, without needing the room's scene.
 * One pass over the slots writes each slot's entry and also collects an earner for each owned
 * decoration. The earners then go to IdleIncome::Compute, which yields the waiting gems, the rate
 * and the state of the period.
 */
#include "app/StateDecor.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/CurrencyManager.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Catalogue.h"
#include "decoration/IdleIncome.h"
#include "decoration/UIDecoController.h"

using json = nlohmann::ordered_json;
using Meadowgate::DecoHouse::IdleEarner;
using Meadowgate::DecoHouse::IdleIncome;

json DescribeDecorRoom(const Catalogue& catalogue) {
    json slots = json::array();
    std::vector<IdleEarner> earners;
    const auto& rooms = catalogue.DataDeco.listItemDeco;
    for (size_t id = 0; id < rooms.size(); ++id) {
        json owned = json::array();
        for (size_t n = 0; n < rooms[id].listDeco.size(); ++n) {
            // Only owned decorations reach the earner list; each pairs its idle gem value with the
            // time passed since its own saved moment.
            if (!PlayerPrefSave::CheckOwnDeco(int(id), int(n))) continue;
            owned.push_back(int(n));
            earners.push_back({rooms[id].listDeco[n].idleGem,
                               CurrencyManager::Offline(PlayerPrefSave::GetTimeSaveIdleDeco(int(id), int(n)))});
        }
        json videos = json::object();
        // Only decorations with at least one watched video are listed. The index is turned into
        // text because JSON object keys are strings.
        for (size_t n = 0; n < rooms[id].listDeco.size(); ++n)
            if (const int watched = PlayerPrefSave::GetAdsDeco(int(id), int(n)); watched > 0)
                videos[std::to_string(n)] = watched;
        slots.push_back(json{{"id", int(id)},
                             {"name", rooms[id].name},
                             {"current", PlayerPrefSave::GetDecoCurrent(int(id))},
                             {"owned", std::move(owned)},
                             {"videos", std::move(videos)}});
    }
    // Compute needs the complete earner list, so it runs after the slot loop, along with the time
    // since the period's saved moment.
    const IdleIncome income =
        IdleIncome::Compute(CurrencyManager::Offline(PlayerPrefSave::TimeTotalIdleDeco()), earners);
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    // With no shop controller alive, shopOpen is simply false.
    return json{{"slots", std::move(slots)},
                {"idleGems", round3(income.gem)},
                {"rate", round3(income.Income)},
                {"periodSeconds", income.seconds},
                {"full", income.full},
                {"shopOpen", UIDecoController::instance != nullptr && UIDecoController::instance->isOpening}};
}
