// Grouping of the draw list: repeated meshes become one instanced draw,
// transparent draws are kept apart, and UI quads merge until the texture or
// the clip changes. Run on both back ends: their counts must agree.
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "GlFixture.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace {

tb::RenderStats DrawField(tb::Renderer& r, int hens, bool fadeOne) {
    tb::Environment env;
    r.BeginFrame(540, 960, tb::Camera::LookAt({0, 10, 10}, {0, 0, 0}, 40.0f, 0.5625f), env);
    const tb::ModelId hen = r.FindModel("hen");
    // A flock of up to 50 in rows of ten, all in view.
    for (int i = 0; i < hens; ++i)
        r.DrawModel(hen, glm::translate(glm::mat4(1), {(i % 10 - 4.5f) * 0.5f, 0, (i / 10 - 2) * 0.6f}),
                    glm::vec4(1, 1, 1, fadeOne && i == 0 ? 0.5f : 1.0f));
    return r.EndFrame();
}

void ExpectInstancing(tb::Renderer& r) {
    const tb::ModelData* hen = r.GetModel(r.FindModel("hen"));
    ASSERT_NE(hen, nullptr);
    const int parts = static_cast<int>(hen->parts.size());
    tb::RenderStats one = DrawField(r, 1, false);
    tb::RenderStats many = DrawField(r, 50, false);
    // One draw per part in the colour pass (two where the camera's depth
    // goes down first) and one in the shadow pass, however many hens there are.
    const int camera = r.Quality().depthPrepass ? 2 : 1;
    EXPECT_EQ(one.drawCalls, (camera + 1) * parts);
    EXPECT_EQ(many.drawCalls, (camera + 1) * parts);
    EXPECT_EQ(many.shadowDrawCalls, parts);
    EXPECT_EQ(many.triangles, 50 * hen->TriangleCount());
    EXPECT_EQ(many.meshSubmissions, 50 * parts);
    // A fading hen leaves the batch: two draws per part (depth, then colour).
    tb::RenderStats faded = DrawField(r, 50, true);
    EXPECT_EQ(faded.drawCalls, (camera + 1) * parts + 2 * parts);
    EXPECT_EQ(faded.triangles, 50 * hen->TriangleCount());
}

TEST(Batching, NullRendererGroupsRepeatedMeshes) {
    tb::Renderer r(tb::RendererBackend::Null);
    std::string error;
    ASSERT_TRUE(r.Initialize(error));
    std::vector<std::string> errors;
    ASSERT_GE(r.LoadModels(std::filesystem::path(TILLBROOK_ASSET_DIR) / "models", errors), 6);
    ExpectInstancing(r);
    // Icons: cells are laid out even without pixels, so UI code can run headless.
    std::vector<std::string> names = {"hen", "coin", "tree"};
    tb::IconAtlas atlas = r.BakeIcons(names, 64);
    EXPECT_EQ(atlas.texture, 0u);
    ASSERT_TRUE(atlas.Find("coin"));
    EXPECT_EQ(atlas.width, 128);
    EXPECT_FLOAT_EQ(atlas.Find("coin")->max.x, 1.0f);
}

class GlBatching : public test::GlFixture {};

TEST_F(GlBatching, GlRendererCountsTheSame) { ExpectInstancing(*renderer); }

TEST(Batching, UiQuadsShareDrawCallsUntilTextureOrClipChanges) {
    tb::UiBatch ui;
    ui.Rect({0, 0, 10, 10}, glm::vec4(1));
    ui.Box({{0, 20, 100, 40}, glm::vec4(1), 12.0f, 2.0f});
    ui.Image({{0, 0, 32, 32}, 7, {}});      // texture 7 joins: the solid quads ignore textures
    ui.Image({{40, 0, 32, 32}, 7, {}});
    ui.Image({{80, 0, 32, 32}, 8, {}});     // another picture: new call
    const tb::UiGlyph glyphs[2] = {{{0, 0, 8, 12}, {}}, {{8, 0, 8, 12}, {}}};
    ui.Glyphs(9, glyphs, glm::vec4(0, 0, 0, 1));  // coverage page: joins (other sampler)
    ui.PushClip({0, 0, 50, 50});
    ui.Rect({0, 0, 10, 10}, glm::vec4(1));         // clipped: new call
    ui.PushClip({100, 100, 10, 10});
    ui.Rect({0, 0, 10, 10}, glm::vec4(1));         // empty clip: dropped
    ui.PopClip();
    ui.PopClip();
    ui.Rect({0, 0, 10, 10}, glm::vec4(1));         // unclipped again: new call
    ASSERT_EQ(ui.Commands().size(), 4u);
    EXPECT_EQ(ui.Commands()[0].indexCount, 4u * 6u);
    EXPECT_EQ(ui.Commands()[0].image, 7u);
    EXPECT_EQ(ui.Commands()[1].image, 8u);
    EXPECT_EQ(ui.Commands()[1].coverage, 9u);
    ASSERT_TRUE(ui.Commands()[2].clip);
    EXPECT_FLOAT_EQ(ui.Commands()[2].clip->w, 50.0f);
    EXPECT_FALSE(ui.Commands()[3].clip);
    EXPECT_EQ(ui.QuadCount(), 9);
}

TEST(Batching, UiOpacityAndTransformsApplyToTheirQuadsOnly) {
    tb::UiBatch ui;
    ui.PushOpacity(0.5f);
    ui.PushOpacity(0.5f);
    ui.Rect({0, 0, 10, 10}, glm::vec4(1, 0, 0, 1));
    ui.PopOpacity();
    ui.PopOpacity();
    ui.Rect({0, 0, 10, 10}, glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(tb::UnpackColor(ui.Vertices()[0].color).a, 0.25f, 0.01f);
    EXPECT_NEAR(tb::UnpackColor(ui.Vertices()[4].color).a, 1.0f, 0.01f);

    // A half turn about the origin puts the rect's corners on the other side.
    glm::mat3 halfTurn(-1, 0, 0, 0, -1, 0, 0, 0, 1);
    ui.PushTransform(halfTurn);
    ui.Image({{10, 10, 10, 10}, 3, {}});
    ui.PopTransform();
    const tb::UiVertex& v = ui.Vertices()[8];
    EXPECT_FLOAT_EQ(v.position.x, -10.0f);
    EXPECT_FLOAT_EQ(v.position.y, -10.0f);
    EXPECT_FLOAT_EQ(v.local.x, -5.0f) << "the shape stays in its own frame";
}

}  // namespace
