#include "app/StateCustomers.h"

#include <cmath>

#include "commerce/CustomerController.h"
#include "commerce/CustomerManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/scene/Engine.h"

using json = nlohmann::ordered_json;

json DescribeCustomers(tb::Engine&) {
    json out = json::array();
    const CustomerManager* manager = CustomerManager::instance;
    if (!manager) return out;
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    for (const auto& handle : manager->customerControllers) {
        const tb::GameObject* g = handle.Get();
        const CustomerController* c = g ? g->GetComponent<CustomerController>() : nullptr;
        if (!c || !g->activeInHierarchy()) continue;
        json wishes = json::array();
        for (const ItemOderNeed& line : c->oder.ProductNeed)
            wishes.push_back(json{{"id", line.idProduct},
                                  {"need", line.countNeed},
                                  {"have", PlayerPrefSave::GetTotalProduct(line.idProduct)}});
        const glm::vec3 p = c->transform().position();
        out.push_back(json{{"name", c->nameChar},
                           {"object", g->name()},
                           {"spot", manager->SpotOf(*g)},
                           {"status", CustomerController::StatusName(c->currentStatusCustomer)},
                           {"position", json::array({round3(p.x), round3(p.y), round3(p.z)})},
                           {"gold", round3(c->oder.gold)},
                           {"exp", round3(c->oder.exp)},
                           {"complete", c->completeOder},
                           {"wishes", std::move(wishes)}});
    }
    return out;
}
