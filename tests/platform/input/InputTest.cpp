// Input state from injection (the same paths the SDL events take) and the
// on-screen joystick.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"

namespace {

struct AxisCase {
    std::vector<tb::Key> held;
    float horizontal, vertical;
};

// Test names show the keys held, not the bytes of the case.
void PrintTo(const AxisCase& c, std::ostream* os) {
    if (c.held.empty()) *os << "none";
    for (size_t i = 0; i < c.held.size(); ++i) *os << (i ? "+" : "") << tb::KeyName(c.held[i]);
}

class KeyAxes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(KeyAxes, ArrowsAndWasdSnapAndOppositesCancel) {
    tb::Input input;
    for (tb::Key k : GetParam().held) input.InjectKeyDown(k);
    EXPECT_EQ(input.GetAxis("Horizontal"), GetParam().horizontal);
    EXPECT_EQ(input.GetAxis("Vertical"), GetParam().vertical);
}

using K = tb::Key;
INSTANTIATE_TEST_SUITE_P(Cases, KeyAxes,
                         ::testing::Values(AxisCase{{}, 0, 0}, AxisCase{{K::Right}, 1, 0}, AxisCase{{K::A}, -1, 0},
                                           AxisCase{{K::W}, 0, 1}, AxisCase{{K::Down}, 0, -1},
                                           AxisCase{{K::Up, K::Left}, -1, 1}, AxisCase{{K::Left, K::Right}, 0, 0},
                                           AxisCase{{K::A, K::D, K::W}, 0, 1}, AxisCase{{K::W, K::Down}, 0, 0},
                                           AxisCase{{K::D, K::Right}, 1, 0}));

TEST(Input, KeyEdgesLastOneFrameAndSourcesCombine) {
    tb::Input input;
    input.BeginFrame();
    input.InjectKeyDown(K::Space);
    EXPECT_TRUE(input.GetKeyDown(K::Space));
    EXPECT_TRUE(input.GetKey(K::Space));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(K::Space));
    EXPECT_TRUE(input.GetKey(K::Space));
    input.InjectKeyUp(K::Space);
    EXPECT_TRUE(input.GetKeyUp(K::Space));
    EXPECT_FALSE(input.GetKey(K::Space));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyUp(K::Space));
    // Injected axes win over keys until cleared.
    input.InjectKeyDown(K::Right);
    input.InjectAxis(tb::Axis::Horizontal, -0.4f);
    EXPECT_FLOAT_EQ(input.GetAxis(tb::Axis::Horizontal), -0.4f);
    input.ClearInjectedAxis(tb::Axis::Horizontal);
    EXPECT_FLOAT_EQ(input.GetAxis(tb::Axis::Horizontal), 1.0f);
    EXPECT_EQ(tb::KeyFromName("F11"), K::F11);
    EXPECT_EQ(tb::KeyFromName("Space"), K::Space);
    EXPECT_EQ(tb::KeyFromName("q"), K::Q);
    EXPECT_EQ(tb::KeyFromName("Nope"), K::Unknown);
    EXPECT_EQ(tb::KeyName(K::Escape), "Escape");
}

TEST(Input, PointerTapPressesAndReleasesInOneFrame) {
    tb::Input input;
    input.SetScreenSize({540, 960}, {1080, 1920});
    input.BeginFrame();
    input.InjectTap({100, 200});
    const tb::PointerState& p = input.Pointer();
    EXPECT_TRUE(p.pressed);
    EXPECT_TRUE(p.released);
    EXPECT_FALSE(p.held);
    EXPECT_EQ(p.pixelPosition, glm::vec2(200, 400)) << "drawable pixels on a 2x screen";
    input.BeginFrame();
    EXPECT_FALSE(input.Pointer().pressed);
    EXPECT_FALSE(input.Pointer().released);
}

tb::PointerState Pointer(bool pressed, bool held, glm::vec2 at, glm::vec2 pressAt) {
    tb::PointerState p;
    p.pressed = pressed;
    p.held = held;
    p.released = !held;
    p.position = at;
    p.pressPosition = pressAt;
    return p;
}

TEST(VirtualJoystick, AppearsInTheLowerScreenWithADeadZoneAndFollowsTheFinger) {
    const glm::vec2 screen(540, 960);
    tb::VirtualJoystick stick;  // radius 0.12 * 540 = 64.8, dead zone 10 %
    const float r = 540 * 0.12f;
    // A press near the top (menus, HUD) does not start it.
    stick.Update(Pointer(true, true, {270, 100}, {270, 100}), screen);
    EXPECT_FALSE(stick.IsActive());
    stick.Update(Pointer(false, false, {270, 100}, {270, 100}), screen);

    const glm::vec2 c(200, 700);
    stick.Update(Pointer(true, true, c, c), screen);
    ASSERT_TRUE(stick.IsActive());
    EXPECT_EQ(stick.Center(), c);
    // Inside the dead zone: nothing.
    stick.Update(Pointer(false, true, c + glm::vec2(0.05f * r, 0), c), screen);
    EXPECT_EQ(stick.Direction(), glm::vec2(0));
    // Half way to the right and up: (0.5, 0.5); screen y down means up is +y.
    stick.Update(Pointer(false, true, c + glm::vec2(0.5f * r, -0.5f * r), c), screen);
    EXPECT_NEAR(stick.Direction().x, 0.5f, 1e-4f);
    EXPECT_NEAR(stick.Direction().y, 0.5f, 1e-4f);
    // Past the rim: full deflection, and the base slides after the finger.
    stick.Update(Pointer(false, true, c + glm::vec2(3 * r, 0), c), screen);
    EXPECT_NEAR(stick.Direction().x, 1.0f, 1e-4f);
    EXPECT_NEAR(stick.Center().x, c.x + 2 * r, 1e-3f);
    // A press the UI took does not start it; a release hides it.
    stick.Update(Pointer(false, false, c, c), screen);
    EXPECT_FALSE(stick.IsActive());
    EXPECT_EQ(stick.Direction(), glm::vec2(0));
    stick.Update(Pointer(true, true, c, c), screen, true);
    EXPECT_FALSE(stick.IsActive());
}

}  // namespace
