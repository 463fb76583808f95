// The draw list: tree order, panel-group alpha, boxes and sprites, fills,
// text glyphs with their outline layer, rotated items, and the adapter
// that feeds the renderer's UI batcher.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiBatch.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiMath.h"

using tb::UiDrawKind;
using uitest::ExpectRect;

namespace {

// Builds small element trees on the canvas, turns them into a flat draw list and checks the items,
// glyphs and transforms that come out. Most tests change a component field and call Draw again,
// which rebuilds the whole list from the current tree. Expected rects are in screen pixels with y
// down, on a 540 x 960 screen whose centre is (270, 480). The adapter test takes the list one
// stage further, into batched quads and commands, after the glyph atlas has been synced. The final
// test builds into its own list to check reuse.
struct DrawTest : uitest::UiFixture {
    tb::UiDrawList list;
    // Returns the fixture's own list, so a reference kept from an earlier call shows the newest
    // build, and references to single items must not be used after the next call.
    const tb::UiDrawList& Draw() {
        list.Clear();
        ui->BuildDrawList(list);
        return list;
    }
    tb::Image& Img(tb::GameObject& g, glm::vec4 color = glm::vec4(1.0f)) {
        auto& i = g.AddComponent<tb::Image>();
        i.color = color;
        return i;
    }
};

TEST_F(DrawTest, ItemsFollowTreeOrderWithGroupAlpha) {
    auto& panel = Node(*root, "Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200});
    auto& panelImg = Img(panel, {1, 0, 0, 0.8f});
    panelImg.cornerRadius = 20;
    panelImg.borderWidth = 4;
    auto& a = Node(panel, "A");
    Img(a, {0, 1, 0, 1});
    auto& b = Node(panel, "B");
    Img(b, {0, 0, 1, 1});
    auto& later = Node(*root, "Later");
    Img(later);
    // The group also fades the image on its own object: 0.8 x 0.5 gives 0.4 for the panel and 1 x
    // 0.5 gives 0.5 for its children, while Later is outside and keeps 1.
    panel.AddComponent<tb::CanvasGroup>().alpha = 0.5f;

    const auto& l = Draw();
    ASSERT_EQ(l.items.size(), 4u);
    // Each item points back to the component that made it, which is how the order is checked:
    // parent, its children in turn, then the parent's next sibling.
    EXPECT_EQ(l.items[0].source, &panelImg);
    EXPECT_EQ(l.items[1].source, a.GetComponent<tb::Image>());
    EXPECT_EQ(l.items[2].source, b.GetComponent<tb::Image>());
    EXPECT_EQ(l.items[3].source, later.GetComponent<tb::Image>());
    EXPECT_EQ(l.items[0].kind, UiDrawKind::Box);
    EXPECT_FLOAT_EQ(l.items[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(l.items[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(l.items[3].color.a, 1.0f);
    EXPECT_FLOAT_EQ(l.items[0].cornerRadius, 20.0f);
    EXPECT_FLOAT_EQ(l.items[0].borderWidth, 4.0f);

    // Lengths follow the canvas scale (0.5 with the phone reference).
    canvas->SetReferenceResolution(tb::Canvas::kDefaultReference);
    EXPECT_FLOAT_EQ(Draw().items[0].cornerRadius, 10.0f);

    panel.GetComponent<tb::CanvasGroup>()->alpha = 0.0f;
    // Of the four items only Later remains, since the zero alpha removes the panel's children as
    // well.
    EXPECT_EQ(Draw().items.size(), 1u) << "a faded-out panel draws nothing";
}

TEST_F(DrawTest, SpritesComeFromTheLookupAndUnknownOnesAreBoxes) {
    // Texture 3, the corners of the picture within it, and a square size of 128 x 128 that matters
    // once the aspect is preserved.
    sprites.sprites["corn"] = tb::SpriteInfo{3, {0.5f, 0.0f}, {0.75f, 0.25f}, {128, 128}};
    auto& icon = Node(*root, "Icon", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50});
    auto& img = Img(icon);
    img.sprite = "corn";
    const auto& l = Draw();
    ASSERT_EQ(l.items.size(), 1u);
    EXPECT_EQ(l.items[0].kind, UiDrawKind::Sprite);
    EXPECT_EQ(l.items[0].texture, 3u);
    EXPECT_EQ(l.items[0].uvMin, glm::vec2(0.5f, 0.0f));
    ExpectRect(l.items[0].rect, {220, 455, 100, 50});

    img.preserveAspect = true;  // square picture in a 100 x 50 rect
    // The largest square that fits is 50 x 50, centred in the rect: x = 220 + (100 - 50) / 2 =
    // 245.
    ExpectRect(Draw().items[0].rect, {245, 455, 50, 50});

    // An unknown name still draws, as a plain box, rather than dropping the item.
    img.sprite = "nowhere";
    EXPECT_EQ(Draw().items[0].kind, UiDrawKind::Box);
}

TEST_F(DrawTest, FillMethodsCutTheRectAndItsPicture) {
    sprites.sprites["bar"] = tb::SpriteInfo{1, {0, 0}, {1, 1}, {100, 100}};
    auto& g = Node(*root, "Bar", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});  // x 170..370, y 430..530
    auto& img = Img(g);
    img.sprite = "bar";
    img.fillAmount = 0.25f;
    struct Case {
        tb::FillMethod method;
        int origin;
        tb::UiRectF rect;
        glm::vec2 uvMin, uvMax;
        float radial;
    };
    // A straight fill cuts rect and picture by the same share, so the picture is cropped and not
    // squeezed. Origin 0 is the left or bottom edge, origin 1 the right or top. A vertical quarter
    // from the bottom starts at y = 430 + 75 = 505 and shows v from 0.75 to 1. The radial fill
    // leaves the rect whole and hands the amount on in radialFill, and None ignores the amount.
    for (const Case& c : {Case{tb::FillMethod::Horizontal, 0, {170, 430, 50, 100}, {0, 0}, {0.25f, 1}, 1},
                          Case{tb::FillMethod::Horizontal, 1, {320, 430, 50, 100}, {0.75f, 0}, {1, 1}, 1},
                          Case{tb::FillMethod::Vertical, 0, {170, 505, 200, 25}, {0, 0.75f}, {1, 1}, 1},
                          Case{tb::FillMethod::Vertical, 1, {170, 430, 200, 25}, {0, 0}, {1, 0.25f}, 1},
                          Case{tb::FillMethod::Radial360, 0, {170, 430, 200, 100}, {0, 0}, {1, 1}, 0.25f},
                          Case{tb::FillMethod::None, 0, {170, 430, 200, 100}, {0, 0}, {1, 1}, 1}}) {
        // Method and origin are packed into one number, so a failure names its row.
        SCOPED_TRACE(int(c.method) * 10 + c.origin);
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        const auto& item = Draw().items.at(0);
        ExpectRect(item.rect, c.rect);
        EXPECT_NEAR(item.uvMin.x, c.uvMin.x, 1e-5f);
        EXPECT_NEAR(item.uvMin.y, c.uvMin.y, 1e-5f);
        EXPECT_NEAR(item.uvMax.x, c.uvMax.x, 1e-5f);
        EXPECT_NEAR(item.uvMax.y, c.uvMax.y, 1e-5f);
        EXPECT_FLOAT_EQ(item.radialFill, c.radial);
    }
    img.fillMethod = tb::FillMethod::Horizontal;
    img.fillAmount = 0.0f;
    EXPECT_TRUE(Draw().items.empty()) << "an empty bar draws nothing";
}

TEST_F(DrawTest, TextBecomesGlyphsWithTheOutlineLayerFirst) {
    auto& g = Node(*root, "Label", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 40});  // x 170..370, y 460..500
    auto& t = g.AddComponent<tb::Text>();
    t.text = "AB";
    // The fixture's glyphs are half an em wide and one em high, so each is 10 x 20 here.
    t.fontSize = 20;
    t.alignment = tb::TextAnchor::UpperCenter;
    t.color = {1, 1, 0, 1};
    t.outlineWidth = 2;
    t.outlineColor = {0, 0, 0, 1};
    const auto& l = Draw();
    ASSERT_EQ(l.items.size(), 1u);
    const auto& item = l.items[0];
    EXPECT_EQ(item.kind, UiDrawKind::Text);
    // Two characters in two layers: glyphs 0 and 1 are the outline, 2 and 3 the fill drawn over
    // it.
    ASSERT_EQ(item.glyphCount, 4u);
    EXPECT_TRUE(l.glyphs[item.firstGlyph].outline);
    EXPECT_FALSE(l.glyphs[item.firstGlyph + 3].outline);
    // Centred: two 10-wide glyphs starting at 170 + (200 - 20) / 2.
    ExpectRect(l.glyphs[item.firstGlyph + 2].rect, {260, 460, 10, 20});
    ExpectRect(l.glyphs[item.firstGlyph + 3].rect, {270, 460, 10, 20});
    // The item carries the fill colour. It is read before the next Draw, which rebuilds the list
    // that item refers to.
    EXPECT_EQ(item.color, t.color);

    // Glyphs are laid out again only when something changed.
    const int layouts = text.layouts;
    Draw();
    EXPECT_EQ(text.layouts, layouts);
    t.text = "ABC";
    EXPECT_EQ(Draw().items[0].glyphCount, 6u);
    // One layout serves both layers, so the count rises by one although six glyphs come out.
    EXPECT_EQ(text.layouts, layouts + 1);
}

TEST_F(DrawTest, BestFitShrinksTextIntoItsBox) {
    auto& g = Node(*root, "Label", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 40});
    auto& t = g.AddComponent<tb::Text>();
    t.text = "Harvest all";  // 11 characters
    // Without wrapping the text stays on one line, so the width limits the size: 11 x 9 = 99
    // pixels fit at size 18, but 11 x 9.5 = 104.5 do not at 19.
    t.wrap = false;
    t.bestFit = true;
    t.bestFitMinSize = 10;
    t.bestFitMaxSize = 40;
    const auto& l = Draw();
    // A glyph is as high as its font size, so its height shows which size was chosen.
    ASSERT_EQ(l.items.size(), 1u);
    // The largest size whose 11 half-em glyphs fit 100 pixels is 18.
    EXPECT_NEAR(l.glyphs[l.items[0].firstGlyph].rect.h, 18.0f, 1e-3f);
}

TEST_F(DrawTest, RotatedItemsCarryATransform) {
    auto& wheel = Node(*root, "Wheel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    Img(wheel);
    wheel.transform().SetLocalEulerAngles({0, 0, 90});
    const auto& l = Draw();
    ASSERT_EQ(l.items.size(), 1u);
    // The transform is an index into the list's transforms, so it must be checked before the cast
    // to size_t, which would turn a negative value into a huge index.
    ASSERT_GE(l.items[0].transform, 0);
    const glm::mat3& m = l.transforms[size_t(l.items[0].transform)];
    const tb::UiRectF& r = l.items[0].rect;
    EXPECT_NEAR(r.w, 200, 1e-3);  // in its own frame
    // The item's rect stays unrotated and the matrix takes it to the screen. The turn is about the
    // central pivot, so the centre stays at (270, 480).
    const glm::vec2 centre = tb::uimath::Apply(m, r.Center());
    EXPECT_NEAR(centre.x, 270, 1e-3);
    EXPECT_NEAR(centre.y, 480, 1e-3);
    // The right end of the rect points up on the screen after a quarter turn.
    const glm::vec2 rightEnd = tb::uimath::Apply(m, {r.x + r.w, r.y + r.h * 0.5f});
    EXPECT_NEAR(rightEnd.x, 270, 1e-3);
    // The right end lay 100 pixels right of the centre, at (370, 480); turned, it lies 100 above
    // it, and with y down that is 480 - 100 = 380.
    EXPECT_NEAR(rightEnd.y, 380, 1e-3);
}

TEST_F(DrawTest, AdapterFeedsTheBatcherWithClipsAndGlyphPages) {
    auto& window = Node(*root, "Window", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    // The window has a mask but no image, so it clips its child without adding a quad of its own.
    window.AddComponent<tb::RectMask2D>();
    Img(Node(window, "Inside"));
    auto& label = Node(*root, "Label", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 40});
    auto& t = label.AddComponent<tb::Text>();
    t.text = "OK";
    t.outlineWidth = 1;

    tb::Renderer renderer(tb::RendererBackend::Null);
    tb::UiBatchAdapter adapter(renderer);
    tb::GlyphAtlas atlas(64, 2);
    // Allocating a glyph cell gives the atlas a page with something to upload.
    ASSERT_TRUE(atlas.Allocate(8, 8));
    // The sync comes before Submit because the text commands refer to the page's texture; it also
    // clears the atlas's dirty state.
    adapter.SyncGlyphAtlas(atlas);
    EXPECT_NE(adapter.GlyphPageTexture(0), 0u);
    EXPECT_FALSE(atlas.AnyDirty());

    tb::UiBatch batch;
    adapter.Submit(Draw(), batch);
    EXPECT_EQ(batch.QuadCount(), 1 + 4);  // the clipped box, two outline and two fill glyphs
    ASSERT_FALSE(batch.Commands().empty());
    // The window comes first in the tree, so the first command is its clipped child and the last
    // is the label beside it, which must not inherit the clip.
    ASSERT_TRUE(batch.Commands().front().clip.has_value());
    EXPECT_FLOAT_EQ(batch.Commands().front().clip->w, 100.0f);
    EXPECT_FALSE(batch.Commands().back().clip.has_value()) << "the clip ends with its subtree";
    EXPECT_EQ(batch.Commands().back().coverage, adapter.GlyphPageTexture(0));
}

}  // namespace

namespace {

// The list is reused from frame to frame: each frame's build must replace,
// not add to, the last one, or old frames pile up under the new one.
TEST_F(DrawTest, EachFrameBuildsTheListAfresh) {
    auto& panel = Node(*root, "Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200});
    Img(panel, {1, 0, 0, 1});
    // A local list is used in place of Draw, which clears first and would hide a build that only
    // appends.
    tb::UiDrawList list;
    ui->BuildDrawList(list);
    const size_t first = list.items.size();
    // With an empty first build the comparisons below would prove nothing.
    ASSERT_GT(first, 0u);
    ui->BuildDrawList(list);
    EXPECT_EQ(list.items.size(), first);
    panel.SetActive(false);
    ui->BuildDrawList(list);
    // The same list must also shrink once the panel is switched off, so no item from the earlier
    // builds may linger.
    EXPECT_LT(list.items.size(), first);
}

}  // namespace
