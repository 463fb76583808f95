// An offscreen window with a GL renderer and the sample models, shared by
// the GL tests. Skips the test when no GL context can be had at all.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace test {

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = std::make_unique<tb::Window>();
        tb::WindowConfig config;
        config.mode = tb::WindowMode::Offscreen;
        config.vsync = false;
        std::string error;
        if (!window->Open(config, error)) GTEST_SKIP() << "No GL context: " << error;
        renderer = std::make_unique<tb::Renderer>(tb::RendererBackend::OpenGL);
        ASSERT_TRUE(renderer->Initialize(error)) << error;
        std::vector<std::string> errors;
        int loaded = renderer->LoadModels(std::filesystem::path(TILLBROOK_ASSET_DIR) / "models", errors);
        for (const auto& e : errors) ADD_FAILURE() << e;
        ASSERT_GE(loaded, 6);
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }

    static std::filesystem::path ScreenshotPath(const std::string& name) {
        return std::filesystem::path(TILLBROOK_BINARY_DIR) / "screenshots" / name;
    }

    std::unique_ptr<tb::Window> window;
    std::unique_ptr<tb::Renderer> renderer;
};

}  // namespace test
