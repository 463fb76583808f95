// The storage house and the main house: a building on a solid body, a
// walk-in zone before its door (+Z) and the spot of its ring marker on the
// ground there (the farm's zone marker, added over every such spot once the
// layout is built). The storage house also has the point the camera looks
// at while its popup is open.
#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "farm/FarmPrefabs.h"
#include "farm/MainHouse.h"
#include "farm/StorageHouse.h"
#include "platform/scene/GameObject.h"

namespace {

// Returns the ring marker's spot.
tb::GameObject& Building(tb::GameObject& at, PrefabValues& values, LayoutContext& context, const char* model,
                         glm::vec3 defaultSize) {
    const glm::vec3 size = values.Vec3("size", defaultSize);
    tb::GameObject& body = at.CreateChild("Body");
    context.AddModel(body, model, values.Here());
    layout::AddSolid(body, {0.0f, size.y * 0.5f, 0.0f}, size);
    const glm::vec3 door(0.0f, 0.0f, size.z * 0.5f + 1.1f);
    layout::AddZone(at, door + glm::vec3(0.0f, 1.0f, 0.0f), {2.4f, 2.0f, 2.0f});
    return layout::AddAnchor(at, "Circle", door + glm::vec3(0.0f, 0.02f, 0.0f));
}

}  // namespace

void BuildStorageHousePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    tb::GameObject& ring = Building(at, values, context, "storage_house", {3.8f, 3.6f, 3.0f});
    tb::GameObject& zoom = layout::AddAnchor(at, "PosZoom", {0.0f, 1.5f, 0.0f});
    auto& house = at.AddComponent<StorageHouse>();
    house.objCircle = &ring;
    house.posZoom = &zoom;
}

void BuildMainHousePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    tb::GameObject& ring = Building(at, values, context, "main_house", {4.0f, 3.6f, 3.2f});
    at.AddComponent<MainHouse>().objCircle = &ring;
}
