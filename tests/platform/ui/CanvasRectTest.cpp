// Canvas scaling, rect computation from anchors and pivots, scale and
// rotation from the Transform, and when the layout pass runs.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"

using tb::UiRectF;
using uitest::ExpectRect;
using RectTest = uitest::UiFixture;

namespace {

struct ScalerCase {
    glm::vec2 screen;
    float match;
    float scale;
    glm::vec2 canvasSize;
};
void PrintTo(const ScalerCase& c, std::ostream* os) { *os << c.screen.x << "x" << c.screen.y << " match " << c.match; }

class CanvasScaler : public uitest::UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScaler, ScaleFactorAndRectsFollowTheScreen) {
    const ScalerCase c = GetParam();
    canvas->SetReferenceResolution(tb::Canvas::kDefaultReference);
    canvas->SetMatchWidthOrHeight(c.match);
    ui->SetScreenSize(c.screen);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas->size().x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(canvas->size().y, c.canvasSize.y, 0.05f);

    // A full-screen panel covers the screen; a 1080-unit wide bar at the
    // top is 1080 x scale pixels wide and touches the top edge.
    auto& full = Node(*root, "Full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& bar = Node(*root, "Bar", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {1080, 100});
    ExpectRect(ScreenRect(full), {0, 0, c.screen.x, c.screen.y}, 0.05f);
    ExpectRect(ScreenRect(bar), {(c.screen.x - 1080 * c.scale) / 2, 0, 1080 * c.scale, 100 * c.scale}, 0.05f);
}

// Reference 1080 x 1920: scale = exp(lerp(log(w/1080), log(h/1920), match)).
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScaler,
    ::testing::Values(ScalerCase{{540, 960}, 0.0f, 0.5f, {1080, 1920}}, ScalerCase{{540, 960}, 0.5f, 0.5f, {1080, 1920}},
                      ScalerCase{{540, 960}, 1.0f, 0.5f, {1080, 1920}},
                      ScalerCase{{1080, 2400}, 0.0f, 1.0f, {1080, 2400}},
                      ScalerCase{{1080, 2400}, 1.0f, 1.25f, {864, 1920}},
                      ScalerCase{{1080, 2400}, 0.5f, 1.118034f, {965.981f, 2146.625f}},
                      ScalerCase{{1600, 1200}, 0.0f, 1.481481f, {1080, 810}},
                      ScalerCase{{1600, 1200}, 1.0f, 0.625f, {2560, 1920}},
                      ScalerCase{{1600, 1200}, 0.5f, 0.962250f, {1662.769f, 1247.077f}}));

TEST(CanvasScaleFactor, EmptyScreenOrReferenceGivesOne) {
    EXPECT_EQ(tb::Canvas::ScaleFactorFor({0, 0}, {1080, 1920}, 0.5f), 1.0f);
    EXPECT_EQ(tb::Canvas::ScaleFactorFor({540, 960}, {0, 1920}, 0.5f), 1.0f);
}

struct RectCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    UiRectF screen;  // expected, pixels (y down) on the 540 x 960 screen at scale 1
};
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class AnchorTable : public uitest::UiFixture, public ::testing::WithParamInterface<RectCase> {};

TEST_P(AnchorTable, RectInScreenPixels) {
    const RectCase c = GetParam();
    auto& g = Node(*root, "N", c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
    ExpectRect(ScreenRect(g), c.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorTable,
    ::testing::Values(
        RectCase{"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {170, 430, 200, 100}},
        RectCase{"centre_moved_up", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 40}, {200, 100}, {180, 390, 200, 100}},
        RectCase{"stretch_with_inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 520, 920}},
        RectCase{"top_left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 20, 100, 50}},
        RectCase{"bottom_right", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {430, 900, 100, 50}},
        RectCase{"top_bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}, {0, 0, 540, 80}},
        RectCase{"pivot_bottom_left_at_centre", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 100}, {270, 380, 100, 100}},
        RectCase{"partial_anchors", {.25f, .25f}, {.75f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {135, 480, 270, 240}},
        RectCase{"stretch_pivot_offset", {0, 0}, {1, 0}, {0, 0}, {0, 30}, {-40, 60}, {0, 870, 500, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectTest, ChildRectIsRelativeToItsParentsRect) {
    auto& panel = Node(*root, "Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 200});
    auto& inner = Node(panel, "Inner", {.25f, .25f}, {.75f, .75f}, {.5f, .5f}, {0, 0}, {0, 0});
    auto& corner = Node(panel, "Corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 20});
    ExpectRect(ScreenRect(panel), {70, 380, 400, 200});
    ExpectRect(ScreenRect(inner), {170, 430, 200, 100});
    ExpectRect(ScreenRect(corner), {445, 385, 20, 20});
}

TEST_F(RectTest, ScaleAndRotationComeFromTheTransformAboutThePivot) {
    auto& popup = Node(*root, "Popup", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    auto& child = Node(popup, "Child", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {20, 20});
    popup.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ExpectRect(ScreenRect(popup), {220, 455, 100, 50});
    ExpectRect(ScreenRect(child), {310, 455, 10, 10});
    // A quarter turn (counter-clockwise on screen) swaps width and height.
    popup.transform().SetLocalScale({1, 1, 1});
    popup.transform().SetLocalEulerAngles({0, 0, 90});
    ExpectRect(ScreenRect(popup), {220, 380, 100, 200}, 0.05f);
    // The child's corner was at the top-right; it is now at the top-left.
    ExpectRect(ScreenRect(child), {220, 380, 20, 20}, 0.05f);
}

TEST_F(RectTest, SetSizeWithCurrentAnchorsKeepsAnchors) {
    auto& panel = Node(*root, "Panel", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    canvas->UpdateLayout();
    auto& rt = tb::RectOf(panel);
    rt.SetSizeWithCurrentAnchors(tb::RectAxis::Horizontal, 300);
    EXPECT_EQ(rt.anchorMin(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(rt.sizeDelta().x, 300 - 540);
    ExpectRect(ScreenRect(panel), {120, 0, 300, 960});
}

TEST_F(RectTest, CanvasPositionPlacesThePivotAtACanvasPoint) {
    auto& panel = Node(*root, "Panel", {0, 0}, {0, 0}, {.5f, .5f}, {50, 50}, {300, 300});
    auto& icon = Node(panel, "Icon", {1, 1}, {1, 1}, {.5f, .5f}, {0, 0}, {10, 10});
    canvas->UpdateLayout();
    tb::RectOf(icon).SetCanvasPosition({400, 700});
    const glm::vec2 at = tb::RectOf(icon).CanvasPosition();
    EXPECT_NEAR(at.x, 400, 1e-3);
    EXPECT_NEAR(at.y, 700, 1e-3);
    ExpectRect(ScreenRect(icon), {395, 255, 10, 10});
}

TEST_F(RectTest, LayoutRunsOnceAfterAChangeAndNotWhileNothingChanges) {
    auto& panel = Node(*root, "Panel");
    auto& label = Node(panel, "Label");
    auto& t = label.AddComponent<tb::Text>();
    t.text = "Hi";
    Idle();
    const int64_t settled = canvas->layoutCount();
    Idle(5);
    EXPECT_EQ(canvas->layoutCount(), settled) << "no input changed: no layout";

    t.text = "Hello";  // a field write, no setter involved
    Idle(3);
    EXPECT_EQ(canvas->layoutCount(), settled + 1);

    label.SetActive(false);
    Idle(2);
    EXPECT_EQ(canvas->layoutCount(), settled + 2);

    tb::RectOf(panel).SetAnchoredPosition({5, 5});
    ui->SetScreenSize({1080, 1920});
    Idle();
    EXPECT_EQ(canvas->layoutCount(), settled + 3) << "two changes in one frame: one layout";
}

TEST_F(RectTest, AnchoredPositionChangesShowWithoutANewLayout) {
    // Tweens move anchored positions every frame; drawing and hit areas
    // follow at once even before the next layout pass.
    auto& g = Node(*root, "Moving", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    canvas->UpdateLayout();
    tb::RectOf(g).SetAnchoredPosition({100, 0});
    ExpectRect(tb::RectOf(g).ScreenRect(), {320, 430, 100, 100});
}

}  // namespace

namespace {

// Layout follows marked changes: a text written as a plain field resizes its
// fitted label and moves the row's later children, a label switched off
// closes its gap, and a pooled label switched on under the canvas is laid
// out without touching the rest.
TEST_F(RectTest, PlainTextWritesAndSwitchesReachTheRowThatArrangesThem) {
    auto& row = Node(*root, "Row", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {540, 40});
    auto& group = row.AddComponent<tb::HorizontalLayoutGroup>();
    group.childControlWidth = true;
    group.childControlHeight = false;
    group.childForceExpandWidth = false;
    auto label = [&](const char* name, const char* text) -> tb::Text& {
        auto& g = Node(row, name);
        auto& t = g.AddComponent<tb::Text>();
        t.text = text;
        t.fontSize = 20;  // half an em a character: 10 px each
        return t;
    };
    tb::Text& first = label("First", "abcd");
    label("Second", "xy");
    canvas->UpdateLayout();
    tb::GameObject& second = *row.Find("Second");
    EXPECT_FLOAT_EQ(tb::RectOf(*row.Find("First")).rect().w, 40);
    EXPECT_FLOAT_EQ(ScreenRect(second).x, 40);

    first.text = "abcdefgh";  // no setter, no dirty call
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(tb::RectOf(*row.Find("First")).rect().w, 80);
    EXPECT_FLOAT_EQ(ScreenRect(second).x, 80) << "the row arranges again after its child's text grew";

    row.Find("First")->SetActive(false);
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(ScreenRect(second).x, 0) << "a child switched off leaves no gap";

    // A label on the canvas itself (no group above it), switched on late.
    auto& pooled = Node(*root, "Pooled", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {-40, 30});
    pooled.SetActive(false);
    canvas->UpdateLayout();
    tb::RectOf(pooled).SetSizeDelta({-100, 30});
    pooled.SetActive(true);
    canvas->UpdateLayout();
    ExpectRect(ScreenRect(pooled), {50, 930, 440, 30});
    EXPECT_FLOAT_EQ(ScreenRect(second).x, 0);
}

TEST_F(RectTest, AnchoredPositionInsideARowIsPutBackInItsSlot) {
    auto& row = Node(*root, "Row", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {540, 40});
    row.AddComponent<tb::HorizontalLayoutGroup>().childForceExpandWidth = false;
    auto& a = Node(row, "A", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 40});
    canvas->UpdateLayout();
    const tb::UiRectF slot = ScreenRect(a);
    tb::RectOf(a).SetAnchoredPosition({300, -300});
    canvas->UpdateLayout();
    ExpectRect(ScreenRect(a), slot);

    // Outside a group a moved position needs no pass and is where it was put.
    auto& free = Node(*root, "Free");
    canvas->UpdateLayout();
    const int64_t settled = canvas->layoutCount();
    tb::RectOf(free).SetAnchoredPosition({10, 20});
    EXPECT_FALSE(canvas->UpdateLayout());
    EXPECT_EQ(canvas->layoutCount(), settled);
    ExpectRect(ScreenRect(free), {230, 410, 100, 100});
}

}  // namespace
