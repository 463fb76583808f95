/*
 * Describes the order board from its interface component: each order's lines against the saved
 * stock, its rewards, and whether it is ready. The orders and their cards are parallel lists
 * joined by slot number.
 */
#include "app/StateOrders.h"

#include <cmath>

#include "commerce/ItemOder.h"
#include "commerce/UIOder.h"
#include "core/PlayerPrefSave.h"
#include "platform/scene/Engine.h"

using json = nlohmann::ordered_json;

namespace {
// Whole amounts are written as integers, so 250.0 appears as 250 while 12.5 stays as it is. The
// bound lies just under 2^53, where a double still holds every integer exactly and the cast cannot
// overflow.
json Amount(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return json(int64_t(v));
    return json(v);
}
}  // namespace

json DescribeOrders(tb::Engine& engine) {
    const UIOder* board = engine.scenes().FindObjectOfType<UIOder>();
    if (!board) return nullptr;
    json list = json::array();
    for (size_t slot = 0; slot < board->oders.size(); ++slot) {
        const Oder& o = board->oders[slot];
        json lines = json::array();
        for (const ItemOderNeed& line : o.ProductNeed)
            lines.push_back(json{{"id", line.idProduct},
                                 {"need", line.countNeed},
                                 {"have", PlayerPrefSave::GetTotalProduct(line.idProduct)}});
        // A slot without a live card counts as having no countdown, so its readiness rests on the
        // stock alone.
        const ItemOder* card = slot < board->listItemOder.size() ? board->listItemOder[slot].Get() : nullptr;
        const int countdown = card ? card->timeTemp : 0;
        // Judged by the order's total needs per product id, not by the separate lines above. An
        // order that needs nothing counts as covered.
        bool covered = true;
        for (const auto& [id, need] : o.TotalNeeds())
            covered = covered && PlayerPrefSave::GetTotalProduct(id) >= need;
        list.push_back(json{{"slot", int(slot)},
                            {"name", o.nameOder},
                            {"lines", std::move(lines)},
                            {"gold", Amount(o.gold)},
                            {"exp", Amount(o.exp)},
                            {"ready", countdown == 0 && covered},
                            {"countdown", countdown}});
    }
    return json{{"open", board->IsOpen()}, {"list", std::move(list)}};
}
