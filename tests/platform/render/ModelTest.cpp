// Model files: validation messages name the file and the field; primitives
// are closed and face outwards; parts turn about their pivots.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>

#include "platform/render/Model.h"
#include "platform/render/Renderer.h"

namespace {

// Covers the way from JSON text to posed geometry. Malformed texts go through ParseModel with this
// small palette, and each must fail with a message that leads to the fault. The primitive builders
// are then checked directly for outward normals and size, and a two-part arm is parsed and posed
// through Renderer::PartMatrices. Last, the shipped sample models are loaded from their folder and
// held to a triangle budget and to the part names that animation relies on.
const tb::Palette kPalette = {{"straw", 0xe8c267}, {"leaf", 0x7fb54a}};

// Holds plain pointers and owns nothing, so the texts must outlive the test run. Literals do, and
// the deep text is kept in a string at namespace scope for that reason.
struct BadModel {
    const char* json;
    const char* expected;  // part of the message after "hen.json: "
};

// Test names show the expected message, not the bytes of the case.
void PrintTo(const BadModel& c, std::ostream* os) { *os << c.expected; }

class ModelValidation : public ::testing::TestWithParam<BadModel> {};

TEST_P(ModelValidation, NamesTheFileAndTheField) {
    tb::ModelData model;
    // A marker that a failed parse must not overwrite.
    model.name = "untouched";
    std::string error;
    EXPECT_FALSE(tb::ParseModel(GetParam().json, "models/hen.json", "hen", kPalette, model, error));
    EXPECT_NE(error.find("models/hen.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_EQ(model.name, "untouched") << "a failed load leaves the output alone";
}

// Nesting that would exhaust the stack of a recursive reader.
const std::string kDeepModel = std::string(100000, '[') + std::string(100000, ']');

// Each text is meant to trip one rule, and the expected part gives the path to the field with its
// index, as in parts[1].name for the second part. The same field can be right in one place and
// wrong in another: segments is unknown on a box but has a range on a cylinder. A parent must be
// named earlier in the list, so parts can be resolved in one pass from first to last.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelValidation,
    ::testing::Values(
        BadModel{"{", "not valid JSON"},
        BadModel{R"({"primitives": [{"type": "box", "color": "leaf", "position": [1e400, 0, 0]}]})",
                 "a number is out of range"},
        BadModel{kDeepModel.c_str(), "nested deeper than 64 levels"},
        BadModel{R"({"primitives": [{"type": "box", "color": "straw"}], "parts": []})", "parts: give either"},
        BadModel{R"({"primitives": []})", "primitives: must hold at least one"},
        BadModel{R"({"primitives": [{"type": "cube", "color": "straw"}]})", "primitives[0].type: unknown primitive \"cube\""},
        BadModel{R"({"primitives": [{"type": "box"}]})", "primitives[0].color: missing"},
        BadModel{R"({"primitives": [{"type": "box", "color": "strwa"}]})", "primitives[0].color: unknown palette colour \"strwa\""},
        BadModel{R"({"primitives": [{"type": "box", "color": "#12345"}]})", "primitives[0].color: \"#12345\" is not"},
        BadModel{R"({"primitives": [{"type": "box", "color": "leaf", "position": [1, 2]}]})", "primitives[0].position: expected 3 numbers"},
        BadModel{R"({"primitives": [{"type": "box", "color": "leaf", "scale": [1, 0, 1]}]})", "primitives[0].scale: must not be 0"},
        BadModel{R"({"primitives": [{"type": "box", "color": "leaf", "segments": 6}]})", "primitives[0].segments: unknown field"},
        BadModel{R"({"primitives": [{"type": "cylinder", "color": "leaf", "segments": 2}]})", "primitives[0].segments: 2 is out of range 3..64"},
        BadModel{R"({"parts": [{"name": "a", "primitives": [{"type": "box", "color": "leaf"}]},
                               {"name": "a", "primitives": [{"type": "box", "color": "leaf"}]}]})", "parts[1].name: part \"a\" is named twice"},
        BadModel{R"({"parts": [{"name": "arm", "parent": "body", "primitives": [{"type": "box", "color": "leaf"}]}]})",
                 "parts[0].parent: no earlier part is named \"body\""},
        BadModel{R"({"primitives": [{"type": "box", "color": "leaf"}], "colour": "x"})", "colour: unknown field"}));

TEST(Model, EveryPrimitiveFacesOutwards) {
    // For a convex shape centred on the origin, each face normal points away
    // from the centre; a flipped winding would show the inside.
    struct Case {
        const char* name;
        // A plain function pointer, which only lambdas without captures convert to.
        void (*build)(tb::MeshData&);
    };
    // A negative scale on one axis turns the winding of each triangle around, so the builder has
    // to make up for it to keep the faces outward.
    const glm::mat4 mirrored = glm::scale(glm::mat4(1), {-1.0f, 1.0f, 1.0f});
    // Static so that the mirrored box's lambda can use it without a capture.
    static glm::mat4 xf;
    xf = mirrored;
    const Case cases[] = {
        {"box", [](tb::MeshData& m) { tb::primitives::Box(m, glm::mat4(1), 0xffffffff); }},
        {"mirrored box", [](tb::MeshData& m) { tb::primitives::Box(m, xf, 0xffffffff); }},
        {"cylinder", [](tb::MeshData& m) { tb::primitives::Cylinder(m, glm::mat4(1), 0xffffffff, 7); }},
        {"cone", [](tb::MeshData& m) { tb::primitives::Cone(m, glm::mat4(1), 0xffffffff, 8); }},
        {"frustum", [](tb::MeshData& m) { tb::primitives::Cone(m, glm::mat4(1), 0xffffffff, 8, 0.5f); }},
        {"sphere", [](tb::MeshData& m) { tb::primitives::Sphere(m, glm::mat4(1), 0xffffffff, 2); }},
        {"pyramid", [](tb::MeshData& m) { tb::primitives::Pyramid(m, glm::mat4(1), 0xffffffff); }},
        {"wedge", [](tb::MeshData& m) { tb::primitives::Wedge(m, glm::mat4(1), 0xffffffff); }},
    };
    for (const auto& c : cases) {
        tb::MeshData mesh;
        c.build(mesh);
        ASSERT_GT(mesh.TriangleCount(), 0) << c.name;
        glm::vec3 lo, hi;
        mesh.Bounds(lo, hi);
        // The mean of the vertices lies inside every convex shape (the box
        // centre would sit on the wedge's slope).
        glm::vec3 centre(0.0f);
        for (const auto& v : mesh.vertices) centre += v.position;
        centre /= static_cast<float>(mesh.vertices.size());
        // Vertices come in threes, one triangle each, without shared indices. The first vertex's
        // normal stands for the face; for the top of a unit box it is (0, 1, 0) and the face lies
        // at y = 0.5, which gives a dot product of 0.5.
        for (size_t i = 0; i < mesh.vertices.size(); i += 3) {
            glm::vec3 faceCentre = (mesh.vertices[i].position + mesh.vertices[i + 1].position + mesh.vertices[i + 2].position) / 3.0f;
            ASSERT_GT(glm::dot(mesh.vertices[i].normal, faceCentre - centre), 0.0f) << c.name << " triangle " << i / 3;
        }
        // The small excess over 1 allows for rounding in the computed vertices.
        EXPECT_LE(hi.x - lo.x, 1.0001f) << c.name << " fits the unit cube";
        EXPECT_LE(hi.y - lo.y, 1.0001f) << c.name << " fits the unit cube";
    }
}

TEST(Model, PartsAreBakedAboutTheirPivotsAndFollowTheirParents) {
    const char* json = R"({"name": "arm_test", "parts": [
        {"name": "body", "primitives": [{"type": "box", "color": "leaf", "position": [0, 1, 0]}]},
        {"name": "arm", "parent": "body", "pivot": [1, 2, 0],
         "primitives": [{"type": "box", "color": "straw", "position": [1, 1.5, 0], "scale": [0.2, 1, 0.2]}]}]})";
    tb::ModelData model;
    std::string error;
    ASSERT_TRUE(tb::ParseModel(json, "arm_test.json", "x", kPalette, model, error)) << error;
    ASSERT_EQ(model.parts.size(), 2u);
    EXPECT_EQ(model.FindPart("arm"), 1);
    EXPECT_EQ(model.parts[1].parent, 0);
    // The arm's mesh hangs below its pivot in part space.
    glm::vec3 lo, hi;
    model.parts[1].mesh.Bounds(lo, hi);
    // The arm is 1 tall and centred at y = 1.5, so it spans 1 to 2 in the model; taking away the
    // pivot's height of 2 leaves -1 to 0.
    EXPECT_NEAR(hi.y, 0.0f, 1e-5f);
    EXPECT_NEAR(lo.y, -1.0f, 1e-5f);
    // The model's bounds are in model space: the body ends at 1.5, and the arm's top at 2 is the
    // highest point.
    EXPECT_NEAR(model.boundsMax.y, 2.0f, 1e-5f);

    // Turning the arm 90 degrees about Z at the pivot swings its hand out to +x;
    // moving the model moves both parts.
    std::vector<glm::mat4> pose = {glm::mat4(1), glm::rotate(glm::mat4(1), glm::radians(90.0f), {0, 0, 1})};
    std::vector<glm::mat4> out;
    tb::Renderer::PartMatrices(model, glm::translate(glm::mat4(1), {10, 0, 0}), pose, out);
    // The hand sits at (0, -1, 0) below the pivot. The turn takes it to (1, 0, 0), the pivot adds
    // (1, 2, 0) and the model's move adds 10 in x, which gives (12, 2, 0).
    glm::vec3 hand = glm::vec3(out[1] * glm::vec4(0, -1, 0, 1));
    EXPECT_NEAR(hand.x, 12.0f, 1e-4f);
    EXPECT_NEAR(hand.y, 2.0f, 1e-4f);
}

TEST(Model, SampleModelsLoadWithThePalette) {
    std::vector<std::string> errors;
    auto models = tb::LoadModelFolder(std::filesystem::path(TILLBROOK_ASSET_DIR) / "models", errors);
    // Every load error becomes a failure of its own, so one run shows all broken files before the
    // count is checked.
    for (const auto& e : errors) ADD_FAILURE() << e;
    ASSERT_GE(models.size(), 6u);
    for (const auto& m : models) {
        EXPECT_GT(m.TriangleCount(), 0) << m.name;
        EXPECT_LT(m.TriangleCount(), 1500) << m.name << " is over the low-poly budget";
    }
    auto farmer = std::find_if(models.begin(), models.end(), [](const tb::ModelData& m) { return m.name == "farmer"; });
    ASSERT_NE(farmer, models.end());
    // DemoScene leaves a limb still when its part is not found, so a renamed arm or leg would go
    // unnoticed there; this check makes it fail.
    for (const char* part : {"body", "head", "armL", "armR", "legL", "legR"}) EXPECT_GE(farmer->FindPart(part), 0) << part;
}

}  // namespace
