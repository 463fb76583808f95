// Layout groups, layout elements and size fitters: placement in child
// order, inactive children skipped, alignment, expansion, squeezing, and
// sizes from children and texts.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"

using tb::UiRectF;
using uitest::ExpectRect;

namespace {

// Builds small node trees under the fixture's root, sets the fields of layout groups, elements and
// fitters, and compares the resulting screen rectangles with sums worked out by hand. Rectangles
// are x, y, width, height with y growing downwards, while anchors and pivots count y upwards, so a
// pivot of {.5f, 1} is the top centre. The tests change fields and read ScreenRect again without
// running a frame themselves, so a change has to show at the next read.
struct LayoutTest : uitest::UiFixture {
    // A 300 x 600 panel centred on the 540 x 960 screen: x 120..420, y 180..780.
    tb::GameObject& Panel(glm::vec2 size = {300, 600}) { return Node(*root, "Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, size); }
    tb::LayoutElement& Element(tb::GameObject& g) { return g.AddComponent<tb::LayoutElement>(); }
};

TEST_F(LayoutTest, VerticalGroupStacksActiveChildrenInOrder) {
    auto& panel = Panel();
    auto& group = panel.AddComponent<tb::VerticalLayoutGroup>();
    // The order is left, right, top, bottom: children start at x 120 + 10 and y 180 + 30, and the
    // inner area is 270 x 530.
    group.padding = {10, 20, 30, 40};
    group.spacing = 5;
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    // With expansion off on this axis the children keep their own heights, which the sums below
    // rely on.
    group.childForceExpandHeight = false;
    auto& a = Node(panel, "A", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 100});
    auto& b = Node(panel, "B", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 70});
    auto& c = Node(panel, "C", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {50, 60});
    auto& d = Node(panel, "D", {.5f, .5f}, {.5f, .5f}, {1, 1}, {0, 0}, {50, 80});
    // An inactive child gives up its gap as well as its height: C starts at 210 + 100 + 5 = 315,
    // not 320.
    b.SetActive(false);

    ExpectRect(ScreenRect(a), {130, 210, 270, 100});
    ExpectRect(ScreenRect(c), {130, 315, 270, 60});  // pivots do not change placement
    ExpectRect(ScreenRect(d), {130, 380, 270, 80});

    // Bringing B back puts it between A and C.
    b.SetActive(true);
    ExpectRect(ScreenRect(b), {130, 315, 270, 70});
    ExpectRect(ScreenRect(c), {130, 390, 270, 60});

    // Lower centre: the block of 100+70+60+80 and 3 gaps sits at the bottom
    // of the 530 inner height.
    group.childAlignment = tb::TextAnchor::LowerCenter;
    // The block is 310 + 15 = 325 high, so A drops by 205 to y 415. The "Center" half changes
    // nothing here, since the children already fill the inner width.
    ExpectRect(ScreenRect(a), {130, 210 + (530 - 325), 270, 100});

    // Reversed: D comes first.
    group.childAlignment = tb::TextAnchor::UpperLeft;
    group.reverseArrangement = true;
    ExpectRect(ScreenRect(d), {130, 210, 270, 80});
    ExpectRect(ScreenRect(a), {130, 210 + 80 + 5 + 60 + 5 + 70 + 5, 270, 100});
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareWidthByFlexibility) {
    auto& row = Panel({400, 100});
    auto& group = row.AddComponent<tb::HorizontalLayoutGroup>();
    group.childControlWidth = true;
    group.childControlHeight = true;
    // Expansion is off so that the flexibleWidth values alone decide how spare width is shared.
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = true;
    auto& a = Node(row, "A");
    auto& b = Node(row, "B");
    auto& ea = Element(a);
    ea.minWidth = 50;
    ea.preferredWidth = 100;
    ea.flexibleWidth = 1;
    auto& eb = Element(b);
    eb.minWidth = 50;
    eb.preferredWidth = 100;
    eb.flexibleWidth = 2;
    // 200 spare: a third to A, two thirds to B; heights fill the row.
    ExpectRect(ScreenRect(a), {70, 430, 100 + 200.0f / 3, 100});
    // B starts where A ends, at 236.67, and is 233.33 wide, which ends exactly at the row's right
    // edge, 470.
    ExpectRect(ScreenRect(b), {70 + 100 + 200.0f / 3, 430, 100 + 400.0f / 3, 100});

    // Squeezed below the preferred total: halfway between min and preferred.
    tb::RectOf(row).SetSizeDelta({150, 100});
    // The minimums total 100 and the preferred widths 200, so 150 is (150 - 100) / (200 - 100) =
    // 0.5 of the way: 50 + 0.5 x 50 = 75. Flexibility plays no part without spare width.
    ExpectRect(ScreenRect(a), {195, 430, 75, 100});
    ExpectRect(ScreenRect(b), {270, 430, 75, 100});
}

TEST_F(LayoutTest, HorizontalGroupWithoutFlexibleChildrenAlignsTheBlock) {
    struct Case {
        tb::TextAnchor align;
        // Left edge of the first child, and the top edge that both children share.
        float firstX, y;
    };
    // Row 400 x 100 at x 70..470, y 430..530; two 100 x 40 children, gap 10.
    for (const Case& c : {Case{tb::TextAnchor::UpperLeft, 70, 430}, Case{tb::TextAnchor::MiddleCenter, 165, 460},
                          Case{tb::TextAnchor::LowerRight, 260, 490}}) {
        auto& row = Panel({400, 100});
        auto& group = row.AddComponent<tb::HorizontalLayoutGroup>();
        group.spacing = 10;
        group.childForceExpandWidth = false;
        group.childForceExpandHeight = false;
        group.childAlignment = c.align;
        auto& a = Node(row, "A", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 40});
        auto& b = Node(row, "B", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 40});
        // The block is 210 wide and 40 high, leaving 190 and 60 spare. Middle centre takes half of
        // each, 70 + 95 and 430 + 30; lower right takes it whole, 70 + 190 and 430 + 60.
        ExpectRect(ScreenRect(a), {c.firstX, c.y, 100, 40});
        ExpectRect(ScreenRect(b), {c.firstX + 110, c.y, 100, 40});
        // The row has to be gone before the next case builds its own; the idle frame lets the
        // destruction take effect.
        engine->scenes().Destroy(row);
        Idle();
    }
}

TEST_F(LayoutTest, GridFillsRowsAndAlignsTheBlock) {
    auto& panel = Panel({300, 300});  // x 120..420, y 330..630
    auto& grid = panel.AddComponent<tb::GridLayoutGroup>();
    grid.cellSize = {100, 50};
    grid.spacing = {10, 10};
    grid.constraint = tb::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 2;
    // Indexed by creation order, inactive cell included, so cells[3] is the third active one once
    // cells[2] is switched off.
    std::vector<tb::GameObject*> cells;
    for (int i = 0; i < 6; ++i) cells.push_back(&Node(panel, "C" + std::to_string(i)));
    cells[2]->SetActive(false);  // skipped: the rest close up
    ExpectRect(ScreenRect(*cells[0]), {120, 330, 100, 50});
    ExpectRect(ScreenRect(*cells[1]), {230, 330, 100, 50});
    ExpectRect(ScreenRect(*cells[3]), {120, 390, 100, 50});
    ExpectRect(ScreenRect(*cells[4]), {230, 390, 100, 50});
    ExpectRect(ScreenRect(*cells[5]), {120, 450, 100, 50});

    // Middle centre: the 210 x 170 block is centred in the 300 x 300 panel.
    grid.childAlignment = tb::TextAnchor::MiddleCenter;
    // Five active cells in two columns make three rows, 3 x 50 + 2 x 10 = 170 high. The offsets
    // are (300 - 210) / 2 = 45 and (300 - 170) / 2 = 65.
    ExpectRect(ScreenRect(*cells[0]), {165, 395, 100, 50});

    // Flexible: as many columns as fit: 330 wide holds three (3 x 100 + 2 x 10),
    // so the third active cell ends the first row.
    grid.constraint = tb::GridLayoutGroup::Constraint::Flexible;
    grid.childAlignment = tb::TextAnchor::UpperLeft;
    tb::RectOf(panel).SetSizeDelta({330, 300});  // x 105..435
    ExpectRect(ScreenRect(*cells[3]), {105 + 220, 330, 100, 50});
    ExpectRect(ScreenRect(*cells[4]), {105, 390, 100, 50});
}

TEST_F(LayoutTest, GridReportsItsHeightToAFitter) {
    auto& content = Node(*root, "Content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
    auto& grid = content.AddComponent<tb::GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {20, 20};
    grid.padding = {10, 10, 10, 10};
    // Just the height is fitted. The width still comes from the anchors, which stretch the node
    // over the 540-wide screen, and that width decides the column count.
    content.AddComponent<tb::ContentSizeFitter>().verticalFit = tb::ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 9; ++i) Node(content, "Card" + std::to_string(i));
    // 540 wide: (520 + 20) / 120 = 4 columns, 3 rows: 10 + 3 x 100 + 2 x 20 + 10.
    EXPECT_NEAR(ScreenRect(content).h, 360, 0.01);
}

TEST_F(LayoutTest, FitterSizesAColumnOfWrappedTexts) {
    auto& content = Node(*root, "Content", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, 0}, {200, 0});
    auto& group = content.AddComponent<tb::VerticalLayoutGroup>();
    group.spacing = 10;
    // Controlling both axes lets the group hand its 200 width to each text and take back the
    // height the text needs once wrapped at that width.
    group.childControlWidth = group.childControlHeight = true;
    group.childForceExpandWidth = true;
    group.childForceExpandHeight = false;
    content.AddComponent<tb::ContentSizeFitter>().verticalFit = tb::ContentSizeFitter::FitMode::PreferredSize;
    auto label = [&](const char* name, const char* s) -> tb::GameObject& {
        auto& g = Node(content, name);
        auto& t = g.AddComponent<tb::Text>();
        t.text = s;
        t.fontSize = 20;  // the fake engine: 10 per character, 25 per line
        return g;
    };
    auto& one = label("One", "Hello");
    auto& two = label("Two", "aaaa bbbb cccc dddd eeee");  // 240 wide: wraps to two lines in 200
    auto& three = label("Three", "gone");
    // A hidden text must add neither height nor gap: the total is 25 + 10 + 50 = 85, where
    // counting it would give 120.
    three.SetActive(false);
    ExpectRect(ScreenRect(one), {170, 0, 200, 25});
    ExpectRect(ScreenRect(two), {170, 35, 200, 50});
    EXPECT_NEAR(ScreenRect(content).h, 85, 0.01);

    two.GetComponent<tb::Text>()->text = "short";
    // The new text fits on one line, so the change has to travel from text to group to fitter: 25
    // + 10 + 25 = 60.
    EXPECT_NEAR(ScreenRect(content).h, 60, 0.01);
}

TEST_F(LayoutTest, FitterTakesTextWidthAndSpriteSize) {
    auto& label = Node(*root, "Label");
    auto& t = label.AddComponent<tb::Text>();
    t.text = "Gold 120";
    t.fontSize = 40;
    auto& fit = label.AddComponent<tb::ContentSizeFitter>();
    fit.horizontalFit = fit.verticalFit = tb::ContentSizeFitter::FitMode::PreferredSize;
    // Twice the font size of the column test doubles the fake metrics to 20 per character and 50
    // per line: 8 x 20 = 160.
    EXPECT_NEAR(ScreenRect(label).w, 160, 0.01);
    EXPECT_NEAR(ScreenRect(label).h, 50, 0.01);

    sprites.sprites["egg"] = tb::SpriteInfo{7, {0, 0}, {0.5f, 0.5f}, {64, 48}};
    auto& icon = Node(*root, "Icon", {0, 0}, {1, 1});
    auto& img = icon.AddComponent<tb::Image>();
    img.sprite = "egg";
    ASSERT_TRUE(img.SetNativeSize());
    // The anchors stretch over the whole parent, yet the node must end up at the sprite's 64 x 48,
    // centred: (540 - 64) / 2 = 238 and (960 - 48) / 2 = 456.
    ExpectRect(ScreenRect(icon), {238, 456, 64, 48});
    img.sprite = "unknown";
    // With no size known for the name, the call has to report failure.
    EXPECT_FALSE(img.SetNativeSize());
}

TEST_F(LayoutTest, IgnoredElementIsNotPlaced) {
    auto& panel = Panel();
    panel.AddComponent<tb::VerticalLayoutGroup>().childForceExpandHeight = false;
    auto& badge = Node(panel, "Badge", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {30, 30});
    // Keeps the badge at its own anchor, the panel's top right corner (420 - 30 = 390), and out of
    // the stack. If it took a slot, A would start at least 30 lower.
    Element(badge).ignoreLayout = true;
    auto& a = Node(panel, "A", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    ExpectRect(ScreenRect(badge), {390, 180, 30, 30});
    ExpectRect(ScreenRect(a), {120, 180, 100, 100});
}

}  // namespace
