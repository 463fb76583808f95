/*
 * Turns the customers held by CustomerManager into a JSON array, one object each. Position, facing
 * and rewards come from the customer's own controller, the spot from the manager, and the stock
 * from the player's save. It only reads, so a snapshot leaves the game as it was.
 */
#include "app/StateCustomers.h"

#include <glm/trigonometric.hpp>

#include <cmath>

#include "commerce/CustomerController.h"
#include "commerce/CustomerManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/scene/Engine.h"

using json = nlohmann::ordered_json;

json DescribeCustomers(tb::Engine&) {
    json out = json::array();
    const CustomerManager* manager = CustomerManager::instance;
    // Without a manager the result is an empty array and not null, so a reader can loop over it
    // either way.
    if (!manager) return out;
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    for (const auto& handle : manager->customerControllers) {
        const tb::GameObject* g = handle.Get();
        const CustomerController* c = g ? g->GetComponent<CustomerController>() : nullptr;
        // Handles whose object is gone, lacks a controller or is inactive in the hierarchy are
        // passed over, so array positions need not match the manager's list.
        if (!c || !g->activeInHierarchy()) continue;
        json wishes = json::array();
        for (const ItemOderNeed& line : c->oder.ProductNeed)
            wishes.push_back(json{{"id", line.idProduct},
                                  {"need", line.countNeed},
                                  {"have", PlayerPrefSave::GetTotalProduct(line.idProduct)}});
        const glm::vec3 p = c->transform().position();
        // Degrees about the vertical, 0 along +Z, 90 along +X, as the avatar's.
        const glm::vec3 f = c->transform().forward();
        // Rounded to a tenth before the wrap, so the result stays below 360: -0.04 becomes zero,
        // where wrapping first would give 360.0. Facing along -X gives -90, reported as 270.
        double facing = std::round(glm::degrees(std::atan2(double(f.x), double(f.z))) * 10.0) / 10.0;
        if (facing < 0.0) facing += 360.0;
        out.push_back(json{{"name", c->nameChar},
                           {"object", g->name()},
                           {"spot", manager->SpotOf(*g)},
                           {"status", CustomerController::StatusName(c->currentStatusCustomer)},
                           {"position", json::array({round3(p.x), round3(p.y), round3(p.z)})},
                           {"facing", facing},
                           {"gold", round3(c->oder.gold)},
                           {"exp", round3(c->oder.exp)},
                           {"complete", c->completeOder},
                           {"wishes", std::move(wishes)}});
    }
    return out;
}
