// Checks the shipped model set as data: the folder loads with no error,
// every name the catalogue, the farm and the room use exists, the triangle
// budgets hold, animated models carry their parts, models stand where the
// game places them, and the icon table names real models for every icon.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "ModelSet.h"

namespace {

class ModelSet : public ::testing::Test {
protected:
    // The folder is loaded once for all the checks.
    static void SetUpTestSuite() {
        errors_.clear();
        models_ = tb::LoadModelFolder(test::ModelFolder(), errors_);
    }
    static const tb::ModelData* Find(const std::string& name) {
        for (const auto& m : models_)
            if (m.name == name) return &m;
        return nullptr;
    }
    static inline std::vector<tb::ModelData> models_;
    static inline std::vector<std::string> errors_;
};

TEST_F(ModelSet, WholeFolderLoadsWithoutErrors) {
    for (const auto& e : errors_) ADD_FAILURE() << e;
    EXPECT_FALSE(models_.empty());
}

TEST_F(ModelSet, EveryNameTheGameUsesExists) {
    const auto data = test::NamesUsedByData();
    ASSERT_EQ(data.models.size(), 50u) << "the catalogue should name 50 models";
    for (const auto& name : data.models) EXPECT_NE(Find(name), nullptr) << "catalogue model " << name;
    for (const auto& name : test::WorldModelNames()) EXPECT_NE(Find(name), nullptr) << "farm model " << name;
    // The samples the renderer's own tests and demo draw stay available.
    for (const char* name : {"tree", "wheat_sprout", "wheat_ripe", "hen", "farmer", "coin"})
        EXPECT_NE(Find(name), nullptr) << name;
}

TEST_F(ModelSet, TriangleBudgetsHold) {
    int total = 0;
    for (const auto& m : models_) {
        const auto& budget = test::BudgetOf(m.name);
        const int tris = m.TriangleCount();
        total += tris;
        EXPECT_GT(tris, 0) << m.name;
        EXPECT_LE(tris, budget.maxTriangles) << m.name << " (" << budget.kind << ")";
    }
    // A farm corner as the follow camera sees it: two fields of six tiles,
    // a pen with hens and its fence, a tree, two machines, the farmer, three
    // customers and scattered scenery.
    auto t = [&](const char* name) {
        const tb::ModelData* m = Find(name);
        return m ? m->TriangleCount() : 0;
    };
    const int view = 12 * t("soil_tile") + 6 * t("wheat_ripe") + 6 * t("corn_sprout") + 5 * t("hen") +
                     t("hen_coop") + 14 * t("pen_fence") + t("pen_trough") + t("tree_apple") + 5 * t("fruit_apple") +
                     t("machine_bakery") + t("machine_dairy") + t("farmer") + t("customer_a") + t("customer_b") +
                     t("customer_c") + t("customer_counter") + t("storage_house") + 4 * t("ground_tile") +
                     10 * t("path_tile") + 20 * t("grass_tuft") + 3 * t("bush") + 2 * t("tree_round") +
                     16 * t("fence_segment") + 2 * t("flower_patch") + t("lot_sign") + t("lot_ground");
    EXPECT_LE(view, 15000) << "a typical view of the farm";
    std::printf("[ model set ] %zu models, %d triangles in all, a typical farm view %d\n", models_.size(), total,
                view);
}

TEST_F(ModelSet, AnimatedModelsCarryTheirParts) {
    struct Case {
        const char* model;
        std::vector<const char*> parts;
    };
    const std::vector<Case> cases = {
        {"farmer", {"body", "head", "armL", "armR", "legL", "legR"}},
        {"customer_a", {"body", "head", "armL", "armR", "legL", "legR"}},
        {"customer_b", {"body", "head", "armL", "armR", "legL", "legR"}},
        {"customer_c", {"body", "head", "armL", "armR", "legL", "legR"}},
        {"hen", {"body", "head", "legL", "legR"}},
        {"cow", {"body", "head", "legFL", "legFR", "legBL", "legBR", "tail"}},
        {"sheep", {"body", "head", "legFL", "legFR", "legBL", "legBR"}},
        {"treasure_chest", {"base", "lid"}},
        {"windmill", {"tower", "sails"}},
        {"tree_apple", {"trunk", "crown", "fruit0", "fruit1", "fruit2", "fruit3", "fruit4"}},
        {"tree_orange", {"trunk", "crown", "fruit0", "fruit1", "fruit2", "fruit3", "fruit4"}},
        {"tree_cherry", {"trunk", "crown", "fruit0", "fruit1", "fruit2", "fruit3", "fruit4"}},
    };
    for (const auto& c : cases) {
        const tb::ModelData* m = Find(c.model);
        ASSERT_NE(m, nullptr) << c.model;
        for (const char* part : c.parts) EXPECT_GE(m->FindPart(part), 0) << c.model << " has no part " << part;
        // Limbs turn about a point inside the model (a shoulder, a hip).
        for (const auto& part : m->parts) {
            const glm::vec3 p = part.pivot;
            EXPECT_TRUE(p.x >= m->boundsMin.x - 0.01f && p.x <= m->boundsMax.x + 0.01f && p.y >= m->boundsMin.y - 0.01f &&
                        p.y <= m->boundsMax.y + 0.01f && p.z >= m->boundsMin.z - 0.01f && p.z <= m->boundsMax.z + 0.01f)
                << c.model << "." << part.name << " turns about a point outside the model";
        }
    }
}

TEST_F(ModelSet, FruitHangsFromTheCrownInReach) {
    // Fruit parts are stalks whose pivot is where the game puts the fruit
    // model's origin (its bottom centre); they hang from the crown.
    for (const char* name : {"tree_apple", "tree_orange", "tree_cherry"}) {
        const tb::ModelData* m = Find(name);
        ASSERT_NE(m, nullptr) << name;
        const int crown = m->FindPart("crown");
        std::vector<glm::vec3> spots;
        for (int i = 0; i < 5; ++i) {
            const int f = m->FindPart("fruit" + std::to_string(i));
            ASSERT_GE(f, 0) << name;
            EXPECT_EQ(m->parts[f].parent, crown) << name << " fruit" << i << " should hang from the crown";
            const glm::vec3 p = m->parts[f].pivot;
            EXPECT_GE(p.y, 1.1f) << name << " fruit" << i << " hangs too low";
            EXPECT_LE(p.y, 3.0f) << name << " fruit" << i << " hangs too high";
            for (const auto& q : spots) EXPECT_GE(glm::distance(p, q), 0.3f) << name << " fruit" << i << " crowds another";
            spots.push_back(p);
        }
        int front = 0;
        for (const auto& p : spots) front += p.z > 0.0f;
        EXPECT_GE(front, 3) << name << ": most fruit should face the camera (+Z)";
    }
}

TEST_F(ModelSet, ModelsStandWhereTheGamePlacesThem) {
    for (const auto& m : models_) {
        const glm::vec3 lo = m.boundsMin, hi = m.boundsMax;
        if (m.name.starts_with("feed_")) {
            // Particle meshes: centred on the origin and about 1 m across,
            // since the particle size scales them.
            const glm::vec3 c = (lo + hi) * 0.5f;
            EXPECT_LT(glm::length(c), 0.15f) << m.name << " is not centred";
            const float size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
            EXPECT_GT(size, 0.6f) << m.name;
            EXPECT_LT(size, 1.3f) << m.name;
            continue;
        }
        EXPECT_NEAR(lo.y, 0.0f, 0.021f) << m.name << " should stand on y = 0";
        EXPECT_TRUE(lo.x <= 0.001f && hi.x >= -0.001f && lo.z <= 0.001f && hi.z >= -0.001f)
            << m.name << ": the origin should lie on its footprint";
    }
    struct Size {
        const char* pattern;
        float minHeight, maxHeight, maxFootprint;  // metres; footprint is the larger of width and depth
    };
    const std::vector<Size> sizes = {
        {"farmer", 1.6f, 1.85f, 0.9f},        {"customer_a", 1.45f, 1.85f, 0.9f}, {"customer_b", 1.45f, 1.85f, 0.9f}, {"customer_c", 1.45f, 1.85f, 0.9f}, {"hen", 0.45f, 0.68f, 0.7f},
        {"cow", 1.1f, 1.7f, 2.0f},            {"sheep", 0.7f, 1.1f, 1.3f},        {"*_sprout", 0.08f, 0.6f, 1.0f},
        {"*_ripe", 0.2f, 1.6f, 1.0f},         {"soil_tile*", 0.04f, 0.2f, 1.0f},  {"ground_tile", 0.01f, 0.3f, 10.0f},
        {"tree_apple", 2.5f, 3.6f, 3.0f},     {"tree_orange", 2.5f, 3.6f, 3.0f},  {"tree_cherry", 2.5f, 3.6f, 3.0f},
        {"machine_*", 1.6f, 3.4f, 3.4f},      {"fruit_*", 0.1f, 0.35f, 0.35f},    {"crop_*", 0.15f, 0.8f, 0.8f},
        {"goods_*", 0.12f, 0.6f, 0.7f},       {"farm_*", 0.12f, 0.6f, 0.6f},      {"coin", 0.3f, 0.7f, 0.7f},
        {"path_tile", 0.01f, 0.1f, 1.05f},    {"fence_segment", 0.5f, 1.2f, 2.1f}, {"pen_fence", 0.5f, 1.2f, 2.1f},
    };
    for (const auto& s : sizes)
        for (const auto& m : models_) {
            if (!test::MatchesPattern(m.name, s.pattern)) continue;
            const glm::vec3 e = m.boundsMax - m.boundsMin;
            EXPECT_GE(e.y, s.minHeight) << m.name << " is too short";
            EXPECT_LE(e.y, s.maxHeight) << m.name << " is too tall";
            EXPECT_LE(std::max(e.x, e.z), s.maxFootprint + 0.005f) << m.name << " is too wide";
        }
}

TEST_F(ModelSet, IconTableCoversEveryIconWithARealModel) {
    const auto table = test::LoadIconTable();
    for (const auto& p : table.problems) ADD_FAILURE() << test::IconTablePath().string() << ": " << p;
    EXPECT_GE(table.cellSize, 32);
    const auto data = test::NamesUsedByData();
    EXPECT_EQ(data.icons.size(), 76u) << "the catalogue should name 76 icons";
    for (const auto& name : data.icons) EXPECT_TRUE(table.icons.count(name)) << "catalogue icon " << name;
    for (const auto& name : test::HudIconNames()) EXPECT_TRUE(table.icons.count(name)) << "HUD icon " << name;
    for (const auto& [icon, entry] : table.icons) EXPECT_NE(Find(entry.model), nullptr) << icon << " -> " << entry.model;
}

}  // namespace
