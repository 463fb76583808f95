/*
 * Appends the storage houses and main houses of the loaded scenes to the facility list. Stock
 * comes from the player's save, the panel state from the storage popup, and the door from each
 * house's ring object. The small helpers above the main function shape points, find components and
 * read the ring, so both kinds of house report them alike.
 */
#include "app/StateStorage.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/PlayerPrefSave.h"
#include "core/data/Catalogue.h"
#include "farm/MainHouse.h"
#include "farm/StorageHouse.h"
#include "farm/UIStorageHouse.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

using json = nlohmann::ordered_json;

namespace {

json Point(const glm::vec3& p) {
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    return json::array({round3(p.x), round3(p.y), round3(p.z)});
}

// Collects across all roots of all loaded scenes into one list. The true flag widens the search to
// inactive objects, so a closed popup can still be found.
template <typename T>
std::vector<T*> All(tb::Engine& engine) {
    std::vector<T*> out;
    for (const auto& scene : engine.scenes().loadedScenes())
        for (const auto& root : scene->roots()) root->GetComponentsInChildren<T>(out, true);
    return out;
}

// The spot before the door where the zone and its ring are: walking there enters.
json Door(const tb::Component& house, const tb::Handle<tb::GameObject>& ring) {
    // The ring marks the door; when its handle is empty, the house's own position stands in, so
    // the entry has a point in both cases.
    const tb::GameObject* r = ring.Get();
    return Point(r ? r->transform().position() : house.transform().position());
}

bool RingShown(const tb::Handle<tb::GameObject>& ring) {
    const tb::GameObject* r = ring.Get();
    // Tests the whole parent chain: a ring that is switched on under an inactive parent counts as
    // not shown.
    return r && r->activeInHierarchy();
}

}  // namespace

void DescribeStorage(tb::Engine& engine, const Catalogue& catalogue, json& facilities) {
    const std::vector<UIStorageHouse*> popups = All<UIStorageHouse>(engine);
    // The first popup found serves every storage house, so the open flags are the same in each
    // entry. With no popup they are false.
    const UIStorageHouse* popup = popups.empty() ? nullptr : popups.front();
    for (const StorageHouse* house : All<StorageHouse>(engine)) {
        json held = json::array();
        // The stock belongs to the player and not to a building, so each storage house lists the
        // same products. Those with a count of zero are left out.
        for (int id = 0; id < catalogue.ProductCount(); ++id)
            if (const int count = PlayerPrefSave::GetTotalProduct(id); count > 0)
                held.push_back(json{{"product", id}, {"count", count}});
        json entry{{"name", house->gameObject().name()},
                   {"path", house->gameObject().Path()},
                   {"type", "storage"},
                   {"position", Point(house->transform().position())},
                   {"door", Door(*house, house->objCircle)},
                   {"standing", house->IsStanding()},
                   {"ring", RingShown(house->objCircle)},
                   {"products", std::move(held)},
                   {"listOpen", popup && popup->IsListShown()},
                   {"sellOpen", popup && popup->IsSellShown()}};
        // The chosen product and count are added only while the sell panel shows, so "sell" is
        // absent at other times.
        if (popup && popup->IsSellShown())
            entry["sell"] = json{{"product", popup->idProductChoose}, {"count", popup->currentCount}};
        facilities.push_back(std::move(entry));
    }
    for (const MainHouse* house : All<MainHouse>(engine))
        facilities.push_back(json{{"name", house->gameObject().name()},
                                  {"path", house->gameObject().Path()},
                                  {"type", "main_house"},
                                  {"position", Point(house->transform().position())},
                                  {"door", Door(*house, house->objCircle)},
                                  {"ring", RingShown(house->objCircle)},
                                  {"leaving", house->IsLeaving()}});
}
