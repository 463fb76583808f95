// Pictures of the model set for review, drawn offscreen with the real
// renderer: contact sheets of every model (each framed by its own bounds,
// seen from the high 3/4 follow view, lit by the sun, shadow on a ground
// square, labelled with name and triangles), the icon atlas as
// Renderer::BakeIcons makes it, a labelled sheet of every icon of the icon
// table with its own camera, and a farm corner built from the set.
// Written to <build>/screenshots/. TB_MODELS_ONLY="a,b" draws only those
// models, larger, into models_sheet_focus.png.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "ModelSet.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextImage.h"
#include "platform/text/TextSystem.h"
#include "platform/window/Window.h"

namespace {

using Pixels = std::vector<uint8_t>;

glm::vec3 ViewDirection(float yawDeg, float pitchDeg) {
    const float y = glm::radians(yawDeg), p = glm::radians(pitchDeg);
    return glm::normalize(glm::vec3(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)));
}

// An orthographic camera looking along -dir at the model, fitted to the
// model's own vertices (its silhouette), square.
tb::Camera FitCamera(const tb::ModelData& model, glm::vec3 dir, float zoom) {
    const glm::vec3 center = (model.boundsMin + model.boundsMax) * 0.5f;
    const float radius = std::max(0.05f, glm::length(model.boundsMax - model.boundsMin) * 0.5f);
    tb::Camera cam;
    cam.position = center + dir * radius * 4.0f;
    cam.view = glm::lookAt(cam.position, center, std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0));
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& part : model.parts)
        for (const auto& v : part.mesh.vertices) {
            glm::vec2 p(cam.view * glm::vec4(v.position + part.pivot, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    const glm::vec2 mid = (lo + hi) * 0.5f;
    const float e = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 1.08f / zoom;
    cam.projection = glm::ortho(mid.x - e, mid.x + e, mid.y - e, mid.y + e, radius * 0.5f, radius * 8.0f);
    return cam;
}

class ModelSheets : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = std::make_unique<tb::Window>();
        tb::WindowConfig config;
        config.mode = tb::WindowMode::Offscreen;
        config.vsync = false;
        std::string error;
        if (!window_->Open(config, error)) GTEST_SKIP() << "No GL context: " << error;
        renderer_ = std::make_unique<tb::Renderer>(tb::RendererBackend::OpenGL);
        ASSERT_TRUE(renderer_->Initialize(error)) << error;
        std::vector<std::string> errors;
        renderer_->LoadModels(test::ModelFolder(), errors);
        for (const auto& e : errors) ADD_FAILURE() << e;
        tb::MeshData box;
        tb::primitives::Box(box, glm::mat4(1.0f), tb::PackColor(tb::ColorFromHex(0xffffff)));
        unitBox_ = renderer_->CreateMesh(box);
        text_ = std::make_unique<tb::TextSystem>();
        if (text_->AddStandardFonts(error)) font_ = text_->FindFont("Regular");
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }

    static std::filesystem::path Shot(const std::string& name) {
        return std::filesystem::path(TILLBROOK_BINARY_DIR) / "screenshots" / name;
    }

    std::vector<std::string> ModelNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(test::ModelFolder()))
            if (entry.path().extension() == ".json" && entry.path().filename() != "palette.json") {
                const tb::ModelId id = renderer_->FindModel(entry.path().stem().string());
                if (id) names.push_back(renderer_->GetModel(id)->name);
            }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Draws the frame into the window's lower-left `cell` square and reads
    // it back, top row first.
    Pixels RenderCell(const tb::ModelData& model, tb::ModelId id, glm::vec3 dir, float zoom, int cell, bool ground,
                      glm::vec4 background) {
        const glm::vec3 center = (model.boundsMin + model.boundsMax) * 0.5f;
        const float radius = std::max(0.05f, glm::length(model.boundsMax - model.boundsMin) * 0.5f);
        tb::Environment env;
        env.clearColor = background;
        env.sun.shadowCenter = center;
        env.sun.shadowRadius = radius * 2.5f;
        renderer_->BeginFrame(cell, cell, FitCamera(model, dir, zoom), env);
        if (ground) {
            glm::mat4 g = glm::translate(glm::mat4(1.0f), {center.x, model.boundsMin.y - 0.012f - radius * 0.01f, center.z});
            g = glm::scale(g, {radius * 6.0f, 0.02f + radius * 0.02f, radius * 6.0f});
            renderer_->DrawMesh(unitBox_, g, tb::ColorFromHex(0xd6e2b0));
        }
        renderer_->DrawModel(id, glm::mat4(1.0f));
        renderer_->EndFrame();
        const tb::FrameCapture cap = window_->CaptureFrame();
        window_->SwapBuffers();
        Pixels out(static_cast<size_t>(cell) * cell * 4);
        for (int y = 0; y < cell; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * cell * 4],
                        &cap.rgba[(static_cast<size_t>(cap.height - cell + y) * cap.width) * 4], static_cast<size_t>(cell) * 4);
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
        return out;
    }

    void Label(tb::RgbaImage& image, const std::string& text, int x, int y, int width, float size) {
        if (!font_) return;
        tb::TextStyle style;
        style.font = *font_;
        style.pixelSize = size;
        style.outlineWidth = 0.0f;
        style.box = {static_cast<float>(width), 0.0f};
        style.bestFit = true;
        style.minPixelSize = 9.0f;
        style.alignH = tb::TextAlignH::Center;
        const tb::TextLayout layout = text_->Layout(text, style);
        tb::DrawText(image, layout, text_->Atlas(), {static_cast<float>(x), static_cast<float>(y)}, {70, 52, 40, 255},
                     {0, 0, 0, 0});
    }

    static void Blit(tb::RgbaImage& image, const Pixels& cell, int size, int x0, int y0) {
        for (int y = 0; y < size; ++y)
            std::memcpy(&image.pixels[(static_cast<size_t>(y0 + y) * image.width + x0) * 4],
                        &cell[static_cast<size_t>(y) * size * 4], static_cast<size_t>(size) * 4);
    }

    void WriteSheet(const std::vector<std::string>& names, int cols, int cell, const std::string& file) {
        const int label = 22, rows = static_cast<int>((names.size() + cols - 1) / cols);
        tb::RgbaImage sheet(cols * cell, rows * (cell + label), {250, 244, 230, 255});
        // The high three-quarter view of the follow camera, from the front right.
        const glm::vec3 dir = ViewDirection(35.0f, 38.0f);
        for (size_t i = 0; i < names.size(); ++i) {
            const tb::ModelId id = renderer_->FindModel(names[i]);
            const tb::ModelData* m = renderer_->GetModel(id);
            if (!m) continue;
            const int x = static_cast<int>(i) % cols * cell, y = static_cast<int>(i) / cols * (cell + label);
            Blit(sheet, RenderCell(*m, id, dir, 1.0f, cell, true, tb::ColorFromHex(0xeef3f6)), cell, x, y);
            Label(sheet, names[i] + "  " + std::to_string(m->TriangleCount()), x, y + cell + 2, cell, 14.0f);
        }
        std::string error;
        EXPECT_TRUE(tb::WritePng(file, sheet.width, sheet.height, sheet.pixels.data(), error)) << error;
    }

    std::unique_ptr<tb::Window> window_;
    std::unique_ptr<tb::Renderer> renderer_;
    std::unique_ptr<tb::TextSystem> text_;
    std::optional<tb::FontId> font_;
    tb::MeshId unitBox_ = 0;
};

// Pictures for people only: in the "gallery" label, outside the default run
// (ctest --preset gallery).
class GalleryModelSheets : public ModelSheets {};

TEST_F(GalleryModelSheets, ContactSheetsOfEveryModel) {
    const auto names = ModelNames();
    ASSERT_FALSE(names.empty());
    if (const char* only = std::getenv("TB_MODELS_ONLY"); only && *only) {
        std::vector<std::string> focus;
        std::stringstream ss(only);
        for (std::string n; std::getline(ss, n, ',');)
            if (renderer_->FindModel(n)) focus.push_back(n);
        WriteSheet(focus, std::min<int>(4, static_cast<int>(focus.size())), 384,
                   Shot("models_sheet_focus.png").string());
        return;
    }
    const size_t perSheet = 30;
    for (size_t first = 0, sheet = 1; first < names.size(); first += perSheet, ++sheet) {
        std::vector<std::string> part(names.begin() + first, names.begin() + std::min(names.size(), first + perSheet));
        WriteSheet(part, 6, 240, Shot("models_sheet" + std::to_string(sheet) + ".png").string());
    }
}

TEST_F(ModelSheets, IconAtlasAndIconSheet) {
    const auto table = test::LoadIconTable();
    ASSERT_TRUE(table.problems.empty());
    // The atlas the game gets: one cell per model, BakeIcons' own view.
    std::set<std::string> unique;
    for (const auto& [icon, e] : table.icons) unique.insert(e.model);
    const std::vector<std::string> models(unique.begin(), unique.end());
    const tb::IconAtlas atlas = renderer_->BakeIcons(models, table.cellSize);
    ASSERT_EQ(atlas.cells.size(), models.size());
    ASSERT_FALSE(atlas.pixels.empty());
    // Every cell holds an opaque icon on a transparent background.
    for (const auto& [name, uv] : atlas.cells) {
        const int x0 = static_cast<int>(uv.min.x * atlas.width), y0 = static_cast<int>(uv.min.y * atlas.height);
        int opaque = 0, clear = 0;
        for (int y = 0; y < atlas.cellSize; ++y)
            for (int x = 0; x < atlas.cellSize; ++x) {
                const uint8_t a = atlas.pixels[(static_cast<size_t>(y0 + y) * atlas.width + x0 + x) * 4 + 3];
                opaque += a == 255;
                clear += a == 0;
            }
        const int area = atlas.cellSize * atlas.cellSize;
        EXPECT_GT(opaque, area / 12) << name << " makes a faint icon";
        EXPECT_GT(clear, area / 12) << name << " fills its whole cell";
    }
    std::string error;
    EXPECT_TRUE(tb::WritePng(Shot("models_icon_atlas.png"), atlas.width, atlas.height, atlas.pixels.data(), error))
        << error;

    // Every icon name with the camera the table gives it, labelled.
    const int cell = 128, label = 18, cols = 10;
    const int rows = static_cast<int>((table.icons.size() + cols - 1) / cols);
    tb::RgbaImage sheet(cols * cell, rows * (cell + label), {250, 244, 230, 255});
    int i = 0;
    for (const auto& [icon, e] : table.icons) {
        const tb::ModelId id = renderer_->FindModel(e.model);
        const tb::ModelData* m = renderer_->GetModel(id);
        const int x = i % cols * cell, y = i / cols * (cell + label);
        ++i;
        if (!m) continue;
        Blit(sheet, RenderCell(*m, id, ViewDirection(e.yaw, e.pitch), e.zoom, cell, false, tb::ColorFromHex(0xf3e6c6)),
             cell, x, y);
        Label(sheet, icon, x, y + cell + 1, cell, 12.0f);
    }
    EXPECT_TRUE(tb::WritePng(Shot("models_icons_sheet.png"), sheet.width, sheet.height, sheet.pixels.data(), error))
        << error;
}

// A farm corner laid out from the set and seen through the follow camera,
// to judge scale and colour together and to count what such a view costs.
TEST_F(ModelSheets, FarmCornerFromTheSet) {
    auto at = [](float x, float z, float turnDeg = 0.0f, float y = 0.0f) {
        return glm::rotate(glm::translate(glm::mat4(1.0f), {x, y, z}), glm::radians(turnDeg), {0, 1, 0});
    };
    struct Placed {
        const char* model;
        glm::mat4 world;
    };
    std::vector<Placed> placed;
    for (float x : {-5.0f, 5.0f})
        for (float z : {-5.0f, 5.0f, -15.0f}) placed.push_back({"ground_tile", at(x, z)});
    for (int i = -6; i <= 6; ++i) placed.push_back({"path_tile", at(static_cast<float>(i), 1.6f)});
    // Two fields of six tiles: ripe wheat, and corn just sown on wet soil.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const float x = -4.6f + col * 1.0f, z = -0.6f - row * 1.0f;
            placed.push_back({"soil_tile", at(x, z)});
            placed.push_back({"wheat_ripe", at(x, z, col * 37.0f + row * 71.0f)});
            placed.push_back({"soil_tile_wet", at(x, z - 2.6f)});
            placed.push_back({"corn_sprout", at(x, z - 2.6f, col * 53.0f)});
        }
    // A hen pen: fence, coop, trough and hens.
    for (int i = 0; i < 2; ++i) {
        placed.push_back({"pen_fence", at(1.6f + i * 2.0f, -0.2f)});
        placed.push_back({"pen_fence", at(1.6f + i * 2.0f, -4.2f)});
        placed.push_back({"pen_fence", at(0.6f, -1.2f - i * 2.0f, 90.0f)});
        placed.push_back({"pen_fence", at(4.6f, -1.2f - i * 2.0f, 90.0f)});
    }
    placed.push_back({"hen_coop", at(3.6f, -3.3f)});
    placed.push_back({"pen_trough", at(1.9f, -1.0f)});
    for (int i = 0; i < 4; ++i) placed.push_back({"hen", at(1.5f + i * 0.8f, -1.8f - (i % 2) * 0.7f, 40.0f * i - 30.0f)});
    placed.push_back({"farm_egg", at(2.8f, -1.0f, 20.0f)});
    placed.push_back({"farm_egg", at(3.1f, -1.15f, 70.0f)});
    placed.push_back({"machine_bakery", at(-3.6f, -6.8f, 15.0f)});
    placed.push_back({"goods_bread", at(-3.0f, -5.4f, 10.0f)});
    placed.push_back({"storage_house", at(3.4f, -8.0f, -10.0f)});
    placed.push_back({"lot_ground", at(-0.2f, -9.5f)});
    placed.push_back({"lot_sign", at(-0.2f, -7.4f)});
    placed.push_back({"customer_counter", at(3.2f, 3.2f, 180.0f)});
    placed.push_back({"customer_a", at(2.5f, 4.4f, 180.0f)});
    placed.push_back({"customer_b", at(3.8f, 4.5f, 190.0f)});
    placed.push_back({"customer_c", at(4.8f, 5.2f, 200.0f)});
    placed.push_back({"farmer", at(-0.6f, 1.1f, 30.0f)});
    placed.push_back({"treasure_chest", at(-2.0f, 3.0f, 20.0f)});
    for (int i = 0; i < 5; ++i) placed.push_back({"fence_segment", at(-5.0f + i * 2.0f, 5.8f)});
    placed.push_back({"fence_post", at(5.0f, 5.8f)});
    placed.push_back({"bush", at(-5.6f, 3.0f)});
    placed.push_back({"flower_patch", at(-4.6f, 3.4f, 40.0f)});
    placed.push_back({"rock", at(-3.4f, 4.2f, 60.0f)});
    placed.push_back({"tree_round", at(6.5f, -2.0f)});
    placed.push_back({"tree_pine", at(-7.0f, -4.0f)});
    placed.push_back({"hay_bale", at(5.6f, 0.9f, 20.0f)});
    placed.push_back({"barrel", at(-1.3f, -6.2f)});
    placed.push_back({"crate", at(-0.7f, -6.0f, 15.0f)});
    for (int i = 0; i < 14; ++i)
        placed.push_back({"grass_tuft", at(-6.0f + (i * 37 % 120) / 10.0f, 2.4f + (i * 53 % 30) / 10.0f, i * 47.0f)});

    const int w = window_->DrawableWidth(), h = window_->DrawableHeight();
    tb::Environment env;
    env.clearColor = tb::ColorFromHex(0xa1cbe8);
    env.sun.shadowCenter = {0, 0, -1};
    env.sun.shadowRadius = 14.0f;
    env.fog.enabled = true;
    env.fog.color = glm::vec3(tb::ColorFromHex(0xa1cbe8));
    env.fog.start = 18.0f;
    env.fog.end = 60.0f;
    const tb::Camera cam = tb::Camera::LookAt({3.0f, 11.0f, 12.5f}, {0.0f, 0.0f, -1.5f}, 40.0f,
                                              static_cast<float>(w) / static_cast<float>(h));
    renderer_->BeginFrame(w, h, cam, env);
    for (const auto& p : placed) {
        const tb::ModelId id = renderer_->FindModel(p.model);
        EXPECT_NE(id, 0u) << p.model;
        renderer_->DrawModel(id, p.world);
    }
    // An apple tree with its fruit hanging from the fruit parts.
    const tb::ModelId tree = renderer_->FindModel("tree_apple"), apple = renderer_->FindModel("fruit_apple");
    if (const tb::ModelData* m = renderer_->GetModel(tree)) {
        const glm::mat4 world = at(-1.2f, -3.6f, 10.0f);
        renderer_->DrawModel(tree, world);
        std::vector<glm::mat4> parts;
        tb::Renderer::PartMatrices(*m, world, {}, parts);
        for (int i = 0; i < 5; ++i)
            if (int f = m->FindPart("fruit" + std::to_string(i)); f >= 0) renderer_->DrawModel(apple, parts[f]);
    }
    const tb::RenderStats stats = renderer_->EndFrame();
    std::string error;
    EXPECT_TRUE(window_->SaveScreenshot(Shot("models_farm.png"), error)) << error;
    window_->SwapBuffers();
    std::printf("[ farm view ] %d triangles in %d draw calls (%d shadow triangles)\n", stats.triangles, stats.drawCalls,
                stats.shadowTriangles);
    EXPECT_LE(stats.triangles, 15000) << "the farm corner is over the triangle budget";
}

}  // namespace
