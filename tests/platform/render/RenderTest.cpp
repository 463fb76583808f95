// Draws the sample farm corner offscreen and checks the picture: not blank,
// the sky's clear colour in a corner, a UI panel's colour at its centre,
// lit models in the middle, and the icon atlas filled with opaque icons on
// a transparent background.
#include <gtest/gtest.h>

#include <cmath>

#include "DemoScene.h"
#include "GlFixture.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RainEffect.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const tb::FrameCapture& cap, int x, int y) {
    const uint8_t* p = &cap.rgba[(static_cast<size_t>(y) * cap.width + x) * 4];
    return {p[0], p[1], p[2]};
}

void ExpectColor(const tb::FrameCapture& cap, int x, int y, uint32_t hex, int tolerance, const char* what) {
    Rgb p = PixelAt(cap, x, y);
    glm::vec4 want = tb::ColorFromHex(hex);
    EXPECT_NEAR(p.r, std::lround(want.r * 255), tolerance) << what;
    EXPECT_NEAR(p.g, std::lround(want.g * 255), tolerance) << what;
    EXPECT_NEAR(p.b, std::lround(want.b * 255), tolerance) << what;
}

double LumaVariance(const tb::FrameCapture& cap) {
    double sum = 0, sum2 = 0;
    const size_t n = static_cast<size_t>(cap.width) * cap.height;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &cap.rgba[i * 4];
        double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
        sum += l;
        sum2 += l * l;
    }
    double mean = sum / n;
    return sum2 / n - mean * mean;
}

class RenderTest : public test::GlFixture {};

TEST_F(RenderTest, FarmSceneIsLitAndTheUiLandsWhereDrawn) {
    test::DemoScene scene;
    scene.Build(*renderer);
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);

    tb::ParticleSettings burst;
    burst.colorOverLife = {{0.0f, tb::ColorFromHex(0xf5c242)}, {1.0f, tb::ColorFromHex(0xf0c95a, 0.0f)}};
    burst.sizeStart = 0.25f;
    tb::ParticleSystem particles(burst);
    particles.SetPosition({-1.0f, 0.8f, -2.0f});
    particles.Emit(40);
    particles.Update(0.2f);

    // A panel across the bottom (crisp rounded corners, border) and a solid
    // swatch whose centre colour is checked exactly.
    const tb::UiRect panel{20, 780, 500, 160};
    const tb::UiRect swatch{60, 820, 80, 80};
    renderer->BeginFrame(w, h, test::DemoScene::MakeCamera(w, h), test::DemoScene::MakeEnvironment());
    scene.Submit(*renderer, 4, 0.3f);
    renderer->DrawParticles(particles);
    tb::UiBatch& ui = renderer->Ui();
    ui.Box({panel, tb::ColorFromHex(0xfbf7ef, 0.92f), 28.0f, 4.0f, tb::ColorFromHex(0xd49a24)});
    ui.Rect(swatch, tb::ColorFromHex(0xe05a47));
    ui.Box({{160, 820, 340, 36}, tb::ColorFromHex(0xe2d6c0), 18.0f});
    ui.Box({{160, 820, 220, 36}, tb::ColorFromHex(0x7fb54a), 18.0f});
    const tb::RenderStats& stats = renderer->EndFrame();

    const tb::FrameCapture cap = window->CaptureFrame();
    std::string error;
    EXPECT_TRUE(window->SaveScreenshot(ScreenshotPath("render_scene.png"), error)) << error;
    window->SwapBuffers();
    ASSERT_EQ(cap.width, w);
    ASSERT_EQ(cap.height, h);

    EXPECT_GT(LumaVariance(cap), 200.0) << "the picture is nearly flat";
    ExpectColor(cap, 4, 4, 0xa1cbe8, 2, "clear colour in the top-left corner");
    ExpectColor(cap, 100, 860, 0xe05a47, 1, "the solid swatch's centre");
    // Lit grass beside the crops: green dominates and the sun brightens it.
    const tb::Camera cam = test::DemoScene::MakeCamera(w, h);
    const glm::vec4 clip = cam.projection * cam.view * glm::vec4(-5.5f, 0.0f, 1.2f, 1.0f);
    Rgb grass = PixelAt(cap, static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * w),
                        static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * h));
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
    EXPECT_GT(grass.g, 120);
    EXPECT_GT(stats.triangles, 2000);
    EXPECT_GT(stats.shadowDrawCalls, 0);
    EXPECT_EQ(stats.uiDrawCalls, 1) << "solid UI quads share one draw call";
}

TEST_F(RenderTest, ABoxCastsItsShadowWhereTheSunPointsAndNotBeyondTheShadowArea) {
    // The sun travels towards +x and down at 45 degrees, so a box floating 2 m
    // up at x = -2 shadows the ground at the origin; the camera looks
    // straight down and sees the origin beside the box.
    tb::MeshData g;
    tb::primitives::Plane(g, glm::scale(glm::mat4(1), {40, 1, 40}), tb::PackColor(tb::ColorFromHex(0x9ccc5a)));
    const tb::MeshId ground = renderer->CreateMesh(g);
    tb::MeshData b;
    tb::primitives::Box(b, glm::mat4(1), tb::PackColor(tb::ColorFromHex(0xb07a4a)));
    const tb::MeshId box = renderer->CreateMesh(b);
    const int w = 540, h = 960;
    tb::Environment env;
    env.sun.direction = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
    env.sun.shadowRadius = 8.0f;
    const tb::Camera cam = tb::Camera::LookAt({0, 14, 0.01f}, {0, 0, 0}, 30.0f, w / static_cast<float>(h));
    auto lumaAt = [&](const glm::vec3& world, const glm::vec3& boxAt, const glm::vec3& shadowCenter) {
        env.sun.shadowCenter = shadowCenter;
        renderer->BeginFrame(w, h, cam, env);
        renderer->DrawMesh(ground, glm::mat4(1));
        renderer->DrawMesh(box, glm::translate(glm::mat4(1), boxAt));
        renderer->EndFrame();
        tb::FrameCapture cap = window->CaptureFrame();
        window->SwapBuffers();
        glm::vec4 clip = cam.projection * cam.view * glm::vec4(world, 1.0f);
        int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * w);
        int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * h);
        Rgb p = PixelAt(cap, x, y);
        return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
    };
    const glm::vec3 origin(0.0f);
    const double lit = lumaAt(origin, {-2.0f, 2.0f, 5.0f}, origin);      // box elsewhere: its shadow misses
    const double shadowed = lumaAt(origin, {-2.0f, 2.0f, 0.0f}, origin);
    EXPECT_LT(shadowed, lit * 0.8) << "lit " << lit << ", shadowed " << shadowed;
    // Outside the shadow area nothing is shadowed: the map covers only the
    // square around its centre.
    const double outside = lumaAt(origin, {-2.0f, 2.0f, 0.0f}, {30.0f, 0.0f, 30.0f});
    EXPECT_NEAR(outside, lit, 2.0);
}

TEST_F(RenderTest, IconAtlasHoldsOpaqueIconsOnTransparentCells) {
    std::vector<std::string> names = {"wheat_ripe", "hen", "tree", "coin", "farmer", "no_such_model"};
    tb::IconAtlas atlas = renderer->BakeIcons(names, 96);
    ASSERT_NE(atlas.texture, 0u);
    EXPECT_EQ(atlas.cells.size(), 5u);
    EXPECT_FALSE(atlas.Find("no_such_model"));
    ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height * 4);
    std::string error;
    EXPECT_TRUE(tb::WritePng(ScreenshotPath("icon_atlas.png"), atlas.width, atlas.height, atlas.pixels.data(), error));
    for (const auto& [name, uv] : atlas.cells) {
        const int x0 = static_cast<int>(uv.min.x * atlas.width), y0 = static_cast<int>(uv.min.y * atlas.height);
        auto alpha = [&](int x, int y) { return atlas.pixels[(static_cast<size_t>(y0 + y) * atlas.width + x0 + x) * 4 + 3]; };
        EXPECT_EQ(alpha(1, 1), 0) << name << ": the cell's corner is transparent";
        int opaque = 0;
        for (int y = 0; y < atlas.cellSize; ++y)
            for (int x = 0; x < atlas.cellSize; ++x) opaque += alpha(x, y) == 255;
        EXPECT_GT(opaque, atlas.cellSize * atlas.cellSize / 5) << name << ": the model fills much of its cell";
    }
}

}  // namespace
