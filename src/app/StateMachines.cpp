/*
 * Walks the root objects of each loaded scene for machines and appends one entry per machine to
 * the caller's facility list. Each entry carries the machine's production lines, and each line its
 * materials. Entries already in the list are left untouched.
 */
#include "app/StateMachines.h"

#include <cmath>

#include "core/PlayerPrefSave.h"
#include "farm/MachineController.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

void DescribeMachines(tb::Engine& engine, nlohmann::ordered_json& facilities) {
    using json = nlohmann::ordered_json;
    // Rounds to three decimals, so 1.23456 becomes 1.235. The value is widened to double first,
    // which keeps float noise out of the printed number.
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    for (const auto& scene : engine.scenes().loadedScenes()) {
        for (const auto& root : scene->roots()) {
            std::vector<MachineController*> machines;
            root->GetComponentsInChildren<MachineController>(machines);
            for (const MachineController* m : machines) {
                // Built in the order of listProduce, so a line's place in the array is its index
                // in the machine.
                json lines = json::array();
                for (const ListProduce& line : m->listProduce) {
                    json materials = json::array();
                    for (const ItemMaterial& material : line.itemMaterials)
                        materials.push_back(json{{"id", material.id}, {"need", material.totalNeed}});
                    lines.push_back(json{{"product", line.idProduct},
                                         {"status", StatusText(line.status, kStatusMachineNames)},
                                         {"materials", std::move(materials)}});
                }
                const glm::vec3 p = m->transform().position();
                // The time is reported only while RunningLine gives a valid index. Otherwise it is
                // 0, whatever the machine's time field still holds.
                facilities.push_back(json{{"name", m->gameObject().name()},
                                          {"path", m->gameObject().Path()},
                                          {"type", "machine"},
                                          {"position", json::array({round3(p.x), round3(p.y), round3(p.z)})},
                                          {"time", m->RunningLine() >= 0 ? round3(m->time) : 0.0},
                                          {"lines", std::move(lines)}});
            }
        }
    }
}
