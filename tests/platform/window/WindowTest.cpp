// The window refuses plainly when asked for a real window with no display,
// and the offscreen mode gives a high-DPI-aware GL context of the asked size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/window/Window.h"

namespace {

TEST(Window, NoDisplayGivesAPlainMessage) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    tb::Window window;
    tb::WindowConfig config;
    std::string error;
    bool opened = window.Open(config, error);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (opened) GTEST_SKIP() << "this machine has a display without X or Wayland (e.g. KMS)";
    EXPECT_EQ(error, tb::Window::NoDisplayMessage());
    EXPECT_FALSE(window.IsOpen());
}

TEST(Window, OffscreenOpensAtTheAskedSize) {
    tb::Window window;
    tb::WindowConfig config;
    config.mode = tb::WindowMode::Offscreen;
    config.width = 320;
    config.height = 480;
    std::string error;
    if (!window.Open(config, error)) GTEST_SKIP() << "No GL context: " << error;
    EXPECT_TRUE(window.IsOffscreen());
    EXPECT_EQ(window.Width(), 320);
    EXPECT_EQ(window.DrawableHeight(), 480);
    EXPECT_FLOAT_EQ(window.PixelScale(), 1.0f);
    tb::FrameCapture cap = window.CaptureFrame();
    EXPECT_EQ(cap.rgba.size(), 320u * 480u * 4u);
}

}  // namespace
