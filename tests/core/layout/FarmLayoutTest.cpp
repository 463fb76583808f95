// The shipped farm and decoration room layouts: they load, hold every
// facility the data and the tutorial rely on with the balance's per-instance
// values, keep the facilities' saved-state keys apart, give customers a way
// to the counter, and stay within the follow camera's triangle budget.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "app/Automation.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "core/layout/PrefabInstance.h"
#include "ShippedGame.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderTypes.h"
#include "platform/view/MeshRenderer.h"

using nlohmann::json;

namespace {

// Starts the shipped game, lets it build its scenes, and compares the resulting object tree with
// numbers written down here: values, paths, walking routes and triangle counts. PrefabInstance is
// the link between layout and checks, as it keeps an object's prefab type and its values as JSON
// text. Tests that want one known place look it up by path through Farm; those that must find
// every instance flatten the scene with All and filter by prefab type. Each fixture test has a
// game of its own, so one that switches objects on and off needs no clean-up. The last two tests
// build their own setup, for the decoration room and for the automation commands.
constexpr int kFarm = 1;
constexpr int kRoom = 2;

// Parses the stored text again on each call. An object without a PrefabInstance gives a null JSON
// value, not an exception.
json Values(const tb::GameObject& g) {
    const auto* p = g.GetComponent<PrefabInstance>();
    return p ? json::parse(p->values) : json();
}
// Plain objects give an empty string, so a comparison with a prefab name simply fails and callers
// need no null check.
std::string PrefabType(const tb::GameObject& g) {
    const auto* p = g.GetComponent<PrefabInstance>();
    return p ? p->type : "";
}
// Looks at the object's own components only, not at its children, and skips solid boxes and other
// collider shapes. With several trigger boxes the first one counts.
const tb::BoxCollider* Zone(const tb::GameObject& g) {
    for (const auto& c : g.components())
        if (auto* box = dynamic_cast<const tb::BoxCollider*>(c.get()); box && box->isTrigger) return box;
    return nullptr;
}
// Adds a parent before its children and does not look at the active flag, so facilities still
// hidden behind their lots are in the list too. The pointers own nothing and are good only while
// the scene stays loaded.
void Collect(tb::GameObject& g, std::vector<tb::GameObject*>& out) {
    out.push_back(&g);
    for (const auto& c : g.children()) Collect(*c, out);
}

struct FarmLayoutTest : ::testing::Test {
    test::ShippedGame shipped;
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests may use the
    // farm scene without checking for it again.
    void SetUp() override {
        shipped.Start();
        ASSERT_FALSE(shipped.game->failed()) << shipped.engine().failure();
        ASSERT_NE(shipped.engine().scenes().GetSceneByBuildIndex(kFarm), nullptr);
    }
    tb::GameObject* Farm(const std::string& path) { return shipped.Find(kFarm, path); }
    // The scene must be loaded, since the lookup result is used unchecked; for kFarm SetUp has
    // made sure of it.
    std::vector<tb::GameObject*> All(int buildIndex) {
        std::vector<tb::GameObject*> out;
        for (const auto& r : shipped.engine().scenes().GetSceneByBuildIndex(buildIndex)->roots()) Collect(*r, out);
        return out;
    }
};

// The lots and what they bring, as the balance assumes them.
struct LotCase {
    // Also the object's name below Farm/Lots, from which the test makes the path.
    const char* name;
    const char* type;
    int level;
    int price;
    // Prefab type of the child the lot brings, not of the lot itself: a "Factory" lot brings a
    // "machine", an "Animal" lot a "pen".
    const char* facilityPrefab;
};
// Has to change together with the farm layout: a lot added there without a row here makes the
// count of lot names differ, and a changed price or level fails its row.
const LotCase kLots[] = {
    {"HenHouse", "Animal", 1, 150, "pen"},           {"Field_Wheat_2", "Field", 2, 200, "field"},
    {"Machine_Bakery", "Factory", 2, 250, "machine"}, {"Field_Corn", "Field", 3, 400, "field"},
    {"CowPen", "Animal", 4, 800, "pen"},             {"Field_Carrot", "Field", 5, 1200, "field"},
    {"Tree_Apple", "Tree", 6, 1500, "tree"},         {"Field_Tomato", "Field", 7, 2000, "field"},
    {"Machine_Dairy", "Factory", 7, 2500, "machine"}, {"Machine_Popcorn", "Factory", 8, 3000, "machine"},
    {"Machine_Juicer", "Factory", 9, 4000, "machine"}, {"Field_Pumpkin", "Field", 10, 5000, "field"},
    {"Tree_Orange", "Tree", 11, 6000, "tree"},       {"SheepPen", "Animal", 12, 8000, "pen"},
    {"Machine_Sauce", "Factory", 13, 10000, "machine"}, {"Machine_Loom", "Factory", 14, 12000, "machine"},
    {"Tree_Cherry", "Tree", 15, 15000, "tree"},      {"Machine_Jam", "Factory", 18, 25000, "machine"},
};

TEST_F(FarmLayoutTest, TutorialFieldBuildingsAndCommerceStandInPlace) {
    tb::GameObject* field = Farm("Farm/Fields/Field_Wheat_1");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->activeInHierarchy());
    EXPECT_EQ(PrefabType(*field), "field");
    const json v = Values(*field);
    EXPECT_EQ(v["product"], 0);
    EXPECT_EQ(v["tiles"], 6);
    EXPECT_EQ(v["isTut"], true);
    ASSERT_NE(Zone(*field), nullptr);
    tb::GameObject* tiles = field->Find("Tiles");
    ASSERT_NE(tiles, nullptr);
    // The tile objects are counted as well as the "tiles" value above, so the value and what was
    // built from it cannot drift apart.
    ASSERT_EQ(tiles->childCount(), 6);
    for (const auto& tile : tiles->children()) {
        SCOPED_TRACE(tile->Path());
        const tb::BoxCollider* zone = Zone(*tile);
        ASSERT_NE(zone, nullptr);
        EXPECT_LT(zone->size.x, 1.0f);  // one tile, not the field
        ASSERT_NE(tile->Find("Sprout"), nullptr);
        ASSERT_NE(tile->Find("Ripe"), nullptr);
        EXPECT_TRUE(tile->Find("Ripe")->activeSelf());  // a tutorial field starts ripe
        EXPECT_EQ(tile->Find("Ripe")->GetComponent<tb::MeshRenderer>()->model, "wheat_ripe");
    }

    for (const char* path : {"Farm/Buildings/StorageHouse", "Farm/Buildings/MainHouse", "Farm/Commerce/OrderBoard"}) {
        SCOPED_TRACE(path);
        tb::GameObject* g = Farm(path);
        ASSERT_NE(g, nullptr);
        EXPECT_NE(Zone(*g), nullptr);
        EXPECT_TRUE(g->activeInHierarchy());
    }
    EXPECT_NE(Farm("Farm/Buildings/StorageHouse/Circle"), nullptr);
    EXPECT_NE(Farm("Farm/Buildings/MainHouse/Circle"), nullptr);

    tb::GameObject* spots = Farm("Farm/Commerce/CustomerCounter/WaitingSpots");
    ASSERT_NE(spots, nullptr);
    EXPECT_GE(spots->childCount(), 5);
    int spawns = 0;
    // The comparison yields 0 or 1, so the sum is the number of spawn points.
    for (tb::GameObject* g : All(kFarm)) spawns += PrefabType(*g) == "customer_spawn";
    EXPECT_GE(spawns, 2);
    tb::GameObject* chest = Farm("Farm/Rewards/ChestPlace/ChestOnMap");
    ASSERT_NE(chest, nullptr);
    EXPECT_NE(Zone(*chest), nullptr);

    tb::GameObject* player = Farm("Farm/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "MainPlayer");
    EXPECT_NE(player->GetComponent<tb::CharacterController>(), nullptr);
    // Zones leave their tag empty: only the avatar's colliders carry one.
    for (tb::GameObject* g : All(kFarm))
        if (Zone(*g) && g->Path().rfind("Farm/Player", 0) != 0) {
            // rfind with start position 0 matches only at the beginning of the path, so the avatar
            // and everything below it are left out.
            EXPECT_EQ(g->tag(), "") << g->Path();
        }
}

TEST_F(FarmLayoutTest, EveryLotHasItsLevelPriceSignPlotAndHiddenFacility) {
    std::set<std::string> lotNames;
    for (tb::GameObject* g : All(kFarm))
        if (PrefabType(*g) == "lot") lotNames.insert(g->name());
    // This catches lots the table lacks; the loop below catches rows the farm lacks. Both are
    // needed for the two lists to agree.
    EXPECT_EQ(lotNames.size(), std::size(kLots));

    for (const LotCase& c : kLots) {
        SCOPED_TRACE(c.name);
        tb::GameObject* lot = Farm(std::string("Farm/Lots/") + c.name);
        ASSERT_NE(lot, nullptr);
        EXPECT_EQ(PrefabType(*lot), "lot");
        const json v = Values(*lot);
        EXPECT_EQ(v["type"], c.type);
        EXPECT_EQ(v["level"], c.level);
        EXPECT_EQ(v["price"], c.price);
        ASSERT_NE(Zone(*lot), nullptr);
        tb::GameObject* lock = lot->Find("Lock");
        ASSERT_NE(lock, nullptr);
        // Fatal on purpose of the next lines, which fetch children 1 and 2 by index and so also
        // fix the order of the labels.
        ASSERT_EQ(lock->childCount(), 3);  // sign, price label, level label
        EXPECT_EQ(lock->GetChild(1)->name(), "TxtPrice");
        EXPECT_EQ(lock->GetChild(2)->name(), "TxtLevel");
        EXPECT_NE(lot->Find("Plot"), nullptr);
        // The facility's name comes from the lot's own "brings" value, so renaming a facility in
        // the layout needs no change in the table, as long as the child and the value are renamed
        // together.
        tb::GameObject* facility = lot->Find(v["brings"].get<std::string>());
        ASSERT_NE(facility, nullptr);
        EXPECT_EQ(PrefabType(*facility), c.facilityPrefab);
        EXPECT_FALSE(facility->activeSelf());  // shown once the lot is bought
    }

    // Every lot the level table turns the camera to exists, at that level.
    const auto& levels = shipped.catalogue.dataLevelUp;
    // The row index is the level itself: a target named in row 4 must be a lot whose own level is
    // 4. Rows with an empty target are skipped.
    for (size_t level = 0; level < levels.size(); ++level) {
        const std::string& target = levels[level].targetCameraView;
        if (target.empty()) continue;
        SCOPED_TRACE(target);
        tb::GameObject* lot = Farm("Farm/Lots/" + target);
        ASSERT_NE(lot, nullptr);
        EXPECT_EQ(Values(*lot)["level"], int(level));
    }

    // Products 0, 8 and 10 are the ones the catalogue test uses as wheat, egg and bread.
    // Renumbering products in the data therefore means changing these values and the layout with
    // them.
    const json hen = Values(*Farm("Farm/Lots/HenHouse/Pen_Hen"));
    EXPECT_EQ(hen["idFood"], 0);
    EXPECT_EQ(hen["foodNeed"], 3);
    EXPECT_EQ(hen["idProduct"], 8);
    const json bakery = Values(*Farm("Farm/Lots/Machine_Bakery/Bakery"));
    EXPECT_EQ(bakery["IdNameMachine"], 132);
    ASSERT_EQ(bakery["lines"].size(), 3u);
    EXPECT_EQ(bakery["lines"][0]["product"], 10);
    // Compared as one JSON value, so an additional material or an extra key fails just as a wrong
    // count does.
    EXPECT_EQ(bakery["lines"][0]["materials"], json::parse(R"([{"id":0,"count":3}])"));
    EXPECT_EQ(Farm("Farm/Lots/Machine_Bakery/Bakery/PosProducts")->childCount(), 3);
    EXPECT_EQ(Farm("Farm/Lots/Tree_Apple/AppleTree/Shake/Fruits")->childCount(), 5);
}

TEST_F(FarmLayoutTest, GameManagerHasTheAvatarLockAndATargetPerMission) {
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(GameManager::instance->player.Get(), Farm("Farm/Player"));
    EXPECT_EQ(GameManager::instance->objUnlockLevel4.Get(), Farm("Farm/Commerce/UnlockLevel4"));
    EXPECT_NE(GameManager::instance->objArrow.Get(), nullptr);
    const size_t missions = shipped.catalogue.dataMission.listMission.size();
    ASSERT_EQ(missions, 9u);
    // Both lists are indexed by mission number, so their lengths must equal the mission count
    // before the loops below index into them. An added mission needs an entry in each.
    ASSERT_EQ(GameManager::instance->targetMissionLookat.size(), missions);
    ASSERT_EQ(GameManager::instance->targetArrowLookat.size(), missions);
    for (size_t i = 0; i < missions; ++i) EXPECT_TRUE(GameManager::instance->targetMissionLookat[i]) << i;
    // Each mission looks at the place of its task.
    const char* expected[] = {"Field_Wheat_1", "Field_Wheat_1", "HenHouse",        "Pen_Hen",  "Machine_Bakery",
                              "Bakery",        "OrderBoard",    "CustomerCounter", "MainHouse"};
    // Neighbouring missions can look at a lot and then at the facility inside it: mission 2 at
    // HenHouse and 3 at its Pen_Hen, mission 4 at Machine_Bakery and 5 at its Bakery.
    for (size_t i = 0; i < missions; ++i)
        EXPECT_EQ(GameManager::instance->targetMissionLookat[i]->name(), expected[i]) << "mission " << i;
}

TEST_F(FarmLayoutTest, FacilitiesKeepTheirSavedStateKeysApart) {
    // Facilities that exist many times save under keys made of their map
    // position; two at the same key would share their saved state.
    std::map<std::string, std::string> keys;
    for (tb::GameObject* g : All(kFarm)) {
        const std::string type = PrefabType(*g);
        // Field tiles are recognised by their name and their parent "Tiles" instead of a prefab
        // type, so renaming either would take them out of this check.
        const bool positioned = type == "field" || type == "tree" || type == "pen" || type == "machine" ||
                                (g->name().rfind("Tile_", 0) == 0 && g->parent() && g->parent()->name() == "Tiles");
        if (!positioned) continue;
        const glm::vec3 p = g->transform().position();
        // All kinds pass the same first argument, so a pen and a tree whose x and z give the same
        // key clash here as well. Height is not part of the key: moving an object only up or down
        // does not separate it from another.
        const std::string key = PositionKey("", p.x, p.z);
        // emplace leaves an existing entry alone and returns it, which is how the message can name
        // both objects that share the key.
        auto [it, inserted] = keys.emplace(key, g->Path());
        EXPECT_TRUE(inserted) << g->Path() << " and " << it->second << " share the key " << key;
    }
    // Guards the filter above: if it matched few or no objects, the loop would find no clash and
    // the test would pass without having compared much.
    EXPECT_GT(keys.size(), 6u * 6u);
}

TEST_F(FarmLayoutTest, NavmeshLetsCustomersWalkFromEverySpawnToEverySpot) {
    auto* nav = tb::NavigationSystem::Of(shipped.engine());
    ASSERT_NE(nav, nullptr);
    // Let the game run before asking for the mesh; the isBuilt check then tells a mesh that was
    // not built from one with a gap in it.
    shipped.game->Frames(2);
    ASSERT_TRUE(nav->isBuilt());
    std::vector<glm::vec3> spawns;
    for (tb::GameObject* g : All(kFarm))
        if (PrefabType(*g) == "customer_spawn") spawns.push_back(g->transform().position());
    ASSERT_GE(spawns.size(), 2u);
    tb::GameObject* spots = Farm("Farm/Commerce/CustomerCounter/WaitingSpots");
    for (const glm::vec3& from : spawns)
        for (const auto& spot : spots->children()) {
            glm::vec3 a, b;
            // Both ends are first moved onto the walkable mesh, and the path is asked for between
            // the moved points. The smaller radius at the spot means that walkable ground must lie
            // within 0.5 of the place where the customer waits.
            ASSERT_TRUE(nav->SamplePosition(from, 1.0f, a));
            ASSERT_TRUE(nav->SamplePosition(spot->transform().position(), 0.5f, b)) << spot->Path();
            tb::NavPath path;
            ASSERT_TRUE(nav->CalculatePath(a, b, path)) << spot->Path();
            EXPECT_TRUE(path.complete) << spot->Path();
            // Fatal because back() on an empty list is undefined.
            ASSERT_FALSE(path.corners.empty());
            EXPECT_LT(glm::distance(path.corners.back(), b), 0.3f) << spot->Path() << " is not reached";
        }
    // The buildings are obstacles: no path leads into the storage house.
    const glm::vec3 house = Farm("Farm/Buildings/StorageHouse")->transform().position();
    glm::vec3 start, inside;
    ASSERT_TRUE(nav->SamplePosition(Farm("Farm/Guide/PlayerStart")->transform().position(), 0.5f, start));
    // Two results are fine: no walkable point near the middle of the house, or one that cannot be
    // reached by a complete path from the player's start. Only a complete path is a failure.
    if (nav->SamplePosition(house, 0.5f, inside)) {
        tb::NavPath path;
        EXPECT_FALSE(nav->CalculatePath(start, inside, path) && path.complete);
    }
}

// Triangles a follow camera sees: every drawn model whose bounds reach
// into its view (the renderer draws whole models).
int VisibleTriangles(test::ShippedGame& shipped, const std::vector<tb::GameObject*>& all, glm::vec3 target) {
    // 540 by 960 is an upright screen with an aspect of 0.5625. A wider one would show more at the
    // sides and so raise the counts.
    const tb::Camera cam = tb::Camera::LookAt(target + glm::vec3(0, 12, 10), target, 40.0f, 540.0f / 960.0f);
    const glm::mat4 viewProj = cam.projection * cam.view;
    int total = 0;
    for (tb::GameObject* g : all) {
        // Facilities behind unbought lots are inactive and cost nothing here, which is why a new
        // farm and a built one give different totals.
        if (!g->activeInHierarchy()) continue;
        const auto* r = g->GetComponent<tb::MeshRenderer>();
        if (!r || !r->enabled()) continue;
        const tb::ModelData* model = shipped.renderer->GetModel(shipped.renderer->FindModel(r->model));
        if (!model) continue;
        const glm::mat4 world = g->transform().localToWorldMatrix();
        // Outside when all eight corners are beyond one clip plane.
        int outside[6] = {};
        // Each bit of i picks the minimum or maximum on one axis: i = 5, binary 101, is the corner
        // with maximum x, minimum y and maximum z.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c((i & 1) ? model->boundsMax.x : model->boundsMin.x,
                              (i & 2) ? model->boundsMax.y : model->boundsMin.y,
                              (i & 4) ? model->boundsMax.z : model->boundsMin.z);
            // Stays in clip space without dividing by w, because the division would flip the signs
            // of corners behind the camera.
            const glm::vec4 p = viewProj * world * glm::vec4(c, 1.0f);
            outside[0] += p.x < -p.w;
            outside[1] += p.x > p.w;
            outside[2] += p.y < -p.w;
            outside[3] += p.y > p.w;
            // In a perspective projection w is the depth in front of the eye, so this counts
            // corners that are behind the camera or closer than 0.3.
            outside[4] += p.w < 0.3f;
            outside[5] += p.z > p.w;
        }
        bool culled = false;
        // Culled only if a single plane has all eight corners beyond it. A box with five corners
        // past the left plane and three past the top one is still counted, so the total can be too
        // high but not too low.
        for (int n : outside) culled |= n == 8;
        if (!culled) total += model->TriangleCount();
    }
    return total;
}

TEST_F(FarmLayoutTest, FollowCameraSeesAtMostTheTriangleBudgetAnywhere) {
    constexpr int kBudget = 15000;
    // Collects the objects and tests their active flags afresh on each call, so it measures the
    // farm in its state at that moment.
    auto worst = [&](const char* label) {
        const std::vector<tb::GameObject*> all = All(kFarm);
        int most = 0;
        glm::vec3 at(0.0f);
        // Steps of 2 give 20 positions in x and 18 in z, 360 camera targets in all. A farm that
        // grows beyond these limits needs wider ones, or its edge goes unmeasured.
        for (float x = -18.0f; x <= 20.0f; x += 2.0f)
            for (float z = -23.0f; z <= 11.0f; z += 2.0f) {
                const int n = VisibleTriangles(shipped, all, {x, 0.0f, z});
                // The strict comparison keeps the first of several equally bad places.
                if (n > most) most = n, at = {x, 0.0f, z};
            }
        std::printf("%s: at most %d triangles in view, around (%.0f, %.0f)\n", label, most, at.x, at.z);
        EXPECT_LE(most, kBudget) << label << " around (" << at.x << ", " << at.z << ")";
        // Without a lower bound, a count that found no models would pass the budget with 0.
        EXPECT_GT(most, 1000) << "the count sees nothing";
    };
    // Has to come before the lots are switched below, as nothing puts the scene back.
    worst("new farm");
    // A late farm: every lot bought, its facility shown and its sign gone.
    for (tb::GameObject* g : All(kFarm))
        if (PrefabType(*g) == "lot") {
            for (const auto& c : g->children()) c->SetActive(c->name() == Values(*g)["brings"].get<std::string>());
        }
    worst("every lot bought");
}

TEST(DecorRoomLayoutTest, RoomHasItsFiveSlotsMatchingTheCatalogue) {
    test::ShippedGame shipped;
    shipped.Start();
    GameStateManager::SceneDecoRoom(nullptr);
    shipped.game->Frames(2);
    ASSERT_FALSE(shipped.game->failed()) << shipped.engine().failure();
    ASSERT_NE(shipped.engine().scenes().GetSceneByBuildIndex(kRoom), nullptr);
    std::vector<tb::GameObject*> all;
    for (const auto& r : shipped.engine().scenes().GetSceneByBuildIndex(kRoom)->roots()) Collect(*r, all);
    std::set<int> ids;
    for (tb::GameObject* g : all)
        if (PrefabType(*g) == "deco_slot") {
            // insert reports false in second when the number is already in the set, so two slots
            // with the same number are caught here, which the comparison of the sets alone would
            // miss.
            EXPECT_TRUE(ids.insert(Values(*g)["slot"].get<int>()).second) << g->Path();
        }
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ids.size(), shipped.catalogue.DataDeco.listItemDeco.size());
    for (const char* part : {"Room/Floor", "Room/WallBack", "Room/Window", "Room/Door", "ManagerDecorRoom/CamOpen",
                             "ManagerDecorRoom/CamClose"})
        EXPECT_NE(shipped.Find(kRoom, part), nullptr) << part;
}

TEST(LayoutAutomationTest, ObjectsListsMatchingObjectsWithPathsAndCapsLongLists) {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
    // Declared after the store, clock and catalogue it is given, so it is destroyed before them.
    Automation automation(store, clock, catalogue, 3);
    json r = json::parse(automation.Execute(R"({"cmd":"frames","n":3})"));
    ASSERT_TRUE(r["ok"]);

    r = json::parse(automation.Execute(R"({"cmd":"objects","name":"HenHouse"})"));
    ASSERT_TRUE(r["ok"]) << r.dump();
    ASSERT_EQ(r["objects"].size(), 1u);
    // A reference into r: all checks on it must come before r is assigned the next answer.
    const json& hen = r["objects"][0];
    EXPECT_EQ(hen["path"], "Farm/Lots/HenHouse");
    EXPECT_EQ(hen["name"], "HenHouse");
    EXPECT_EQ(hen["tag"], "");
    EXPECT_EQ(hen["active"], true);
    EXPECT_EQ(hen["prefab"], "lot");
    EXPECT_EQ(hen["position"].size(), 3u);
    // A short list leaves the key out altogether; it is not sent as false.
    EXPECT_FALSE(r.contains("capped"));

    r = json::parse(automation.Execute(R"({"cmd":"objects","name":"Pen_Hen"})"));
    ASSERT_EQ(r["objects"].size(), 1u);
    EXPECT_EQ(r["objects"][0]["active"], false);  // behind its lot

    r = json::parse(automation.Execute(R"({"cmd":"objects"})"));
    ASSERT_TRUE(r["ok"]);
    EXPECT_EQ(r["capped"], true);
    EXPECT_EQ(r["objects"].size(), 200u);
    // The list stops at 200 entries while "total" goes on counting, so a caller can tell how much
    // was left out.
    EXPECT_GT(r["total"].get<int>(), 200);

    r = json::parse(automation.Execute(R"({"cmd":"objects","name":"NoSuchThing"})"));
    EXPECT_TRUE(r["objects"].empty());
    // A name that is not text must come back as an answer with ok false, not as an exception out
    // of Execute.
    r = json::parse(automation.Execute(R"({"cmd":"objects","name":5})"));
    EXPECT_FALSE(r["ok"]);
}

}  // namespace
