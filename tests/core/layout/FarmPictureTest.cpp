// Pictures of the shipped farm from the follow camera (12 m up, 10 m back,
// 40 degrees), drawn offscreen with the OpenGL renderer into
// <build>/screenshots/layout_*.png for people to look at: the new farm at
// the start point and at the pens, and the fully built farm. Skipped when no
// GL context can be made.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "ShippedGame.h"
#include "core/layout/PrefabInstance.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"

namespace {

class FarmPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = std::make_unique<tb::Window>();
        tb::WindowConfig config;
        config.mode = tb::WindowMode::Offscreen;
        config.vsync = false;
        std::string error;
        if (!window_->Open(config, error)) GTEST_SKIP() << "No GL context: " << error;
        shipped_.Start(true, window_.get());
        ASSERT_FALSE(shipped_.game->failed()) << shipped_.engine().failure();
    }
    void TearDown() override {
        // The game and its GL resources go before the window's context.
        if (shipped_.game) shipped_.game->Quit();
        shipped_.game.reset();
        shipped_.renderer.reset();
    }

    // Draws the scene as the follow camera sees a point and saves it.
    void Shoot(glm::vec3 target, const std::string& name) {
        tb::SceneView* view = shipped_.game->view();
        ASSERT_NE(view, nullptr);
        tb::CameraPose pose = view->cameraPose();
        pose.position = target + glm::vec3(0.0f, 12.0f, 10.0f);
        pose.rotation = glm::quatLookAtLH(glm::normalize(target - pose.position), glm::vec3(0, 1, 0));
        pose.fieldOfView = 40.0f;
        view->SetCamera(pose);
        view->SetViewport(window_->DrawableWidth(), window_->DrawableHeight());
        view->Draw();
        const tb::RenderStats stats = shipped_.renderer->Stats();
        EXPECT_GT(stats.triangles, 1000) << name;
        std::string error;
        const auto file = std::filesystem::path(TILLBROOK_BINARY_DIR) / "screenshots" / name;
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(window_->SaveScreenshot(file, error)) << error;
        window_->SwapBuffers();
        std::printf("[ %s ] %d triangles drawn, %d draw calls\n", name.c_str(), stats.triangles, stats.drawCalls);
    }

    // Declared first so it is destroyed last, after the game's renderer.
    std::unique_ptr<tb::Window> window_;
    test::ShippedGame shipped_;
};

// Pictures for people only: in the "gallery" label, outside the default run
// (ctest --preset gallery).
class GalleryFarmPictures : public FarmPictureTest {};

TEST_F(GalleryFarmPictures, FollowCameraViews) {
    tb::GameObject* player = shipped_.Find(1, "Farm/Player");
    ASSERT_NE(player, nullptr);
    Shoot(player->transform().position(), "layout_farm_start.png");
    Shoot({9.0f, 0.0f, -2.0f}, "layout_farm_pens.png");
    Shoot({-6.0f, 0.0f, -9.0f}, "layout_farm_machines.png");
    // The fully built farm: every lot bought.
    std::vector<tb::GameObject*> lots;
    shipped_.engine().scenes().ForEachObject([&](tb::GameObject& g) {
        if (auto* p = g.GetComponent<PrefabInstance>(); p && p->type == "lot") lots.push_back(&g);
    });
    for (tb::GameObject* lot : lots)
        for (const auto& child : lot->children()) {
            const bool isLockPart = child->name() == "Lock" || child->name() == "Plot";
            child->SetActive(!isLockPart);
        }
    Shoot({0.0f, 0.0f, -2.0f}, "layout_farm_built_centre.png");
    Shoot({9.0f, 0.0f, -4.0f}, "layout_farm_built_pens.png");
    Shoot({-6.0f, 0.0f, -9.0f}, "layout_farm_built_machines.png");
}

}  // namespace
