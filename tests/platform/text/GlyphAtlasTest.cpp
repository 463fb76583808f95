// Atlas packing, dirty tracking and the reset of a full atlas, alone and
// under a text service with a deliberately small atlas.
#include <gtest/gtest.h>

#include <random>

#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextSystem.h"
#include "platform/text/Utf8.h"

namespace tb {
namespace {

// Exercises the atlas directly, then through a TextSystem whose single small page has to be
// reused. Overlap supports the packing test: it widens both rectangles by kPadding on every side,
// so two slots on one page pass only if they are at least twice kPadding apart along one axis.
// Slots on different pages never overlap. The later tests follow the dirty flags from Write to
// MarkUploaded, and the generation number that ties a layout to the atlas contents it was built
// from.
bool Overlap(const AtlasSlot& a, const AtlasSlot& b) {
    if (a.page != b.page) return false;
    const int p = GlyphAtlas::kPadding;
    return a.rect.x - p < b.rect.x + b.rect.width + p && b.rect.x - p < a.rect.x + a.rect.width + p &&
           a.rect.y - p < b.rect.y + b.rect.height + p && b.rect.y - p < a.rect.y + a.rect.height + p;
}

TEST(GlyphAtlas, PacksWithoutOverlapAndOpensPagesUpToTheLimit) {
    GlyphAtlas atlas(256, 3);
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(4, 40);
    std::vector<AtlasSlot> slots;
    // Ends at the first size that no longer fits on any page the atlas may open.
    while (auto slot = atlas.Allocate(size(rng), size(rng))) {
        ASSERT_GE(slot->rect.x, GlyphAtlas::kPadding);
        ASSERT_GE(slot->rect.y, GlyphAtlas::kPadding);
        ASSERT_LE(slot->rect.x + slot->rect.width + GlyphAtlas::kPadding, 256);
        ASSERT_LE(slot->rect.y + slot->rect.height + GlyphAtlas::kPadding, 256);
        slots.push_back(*slot);
        // Stops the loop if Allocate never reports a full atlas.
        ASSERT_LT(slots.size(), 10000u);
    }
    EXPECT_EQ(atlas.PageCount(), 3);
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t j = i + 1; j < slots.size(); ++j)
            ASSERT_FALSE(Overlap(slots[i], slots[j])) << i << " " << j;
    // Shelves keep the waste low: most of three pages is in use when it gives up.
    EXPECT_GT(atlas.UsedArea(), 3 * 256 * 256 * 6 / 10);
    EXPECT_FALSE(atlas.Allocate(300, 10)) << "larger than a page";
}

TEST(GlyphAtlas, WritesMarkOnlyTheirPageDirtyUntilUploaded) {
    GlyphAtlas atlas(64, 2);
    auto a = atlas.Allocate(60, 60);
    auto b = atlas.Allocate(10, 10);  // does not fit beside a: second page
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->page, 1);
    // Clears both pages, so any dirtiness seen later comes from the Write below.
    atlas.MarkUploaded(0);
    atlas.MarkUploaded(1);
    EXPECT_FALSE(atlas.AnyDirty());

    // Page 0 is taken up by the 60 x 60 slot, so this one lands on page 1 beside b.
    auto c = atlas.Allocate(8, 4);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->page, 1);
    const std::vector<uint8_t> ink(8 * 4, 200);
    atlas.Write(*c, ink.data(), 8);
    EXPECT_FALSE(atlas.Page(0).dirty);
    EXPECT_TRUE(atlas.Page(1).dirty);
    // The dirty rectangle is exactly the written slot, without its padding.
    const AtlasRect& d = atlas.Page(1).dirtyRect;
    EXPECT_EQ(d.x, c->rect.x);
    EXPECT_EQ(d.y, c->rect.y);
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 4);
    // Pixels are one byte each in rows of 64, the page width.
    EXPECT_EQ(atlas.Page(1).pixels[c->rect.y * 64 + c->rect.x], 200);

    const uint32_t generation = atlas.Generation();
    atlas.Reset();
    EXPECT_EQ(atlas.Generation(), generation + 1);
    EXPECT_EQ(atlas.UsedArea(), 0);
    EXPECT_EQ(atlas.Page(1).pixels[c->rect.y * 64 + c->rect.x], 0);
    // Reset zeroes the pixels, so both pages must be uploaded again even though page 0 was not
    // written.
    EXPECT_TRUE(atlas.Page(0).dirty && atlas.Page(1).dirty);
    EXPECT_TRUE(atlas.Allocate(60, 60));
}

TEST(GlyphAtlas, FullAtlasIsResetAndTheLayoutStillValid) {
    TextSystemOptions small;
    small.atlasPageSize = 256;
    small.atlasMaxPages = 1;
    TextSystem text(FontLocator::FromEnvironment(), small);
    std::string error;
    ASSERT_TRUE(text.AddStandardFonts(error)) << error;
    TextStyle s;
    s.font = text.FindFont("Regular").value();
    s.pixelSize = 48;
    // About 25 ideographs of 48 px fill a 256 px page; lay out many more, a few at a time.
    const char* lines[] = {"收获浇水商店任务完成", "金币不足请稍后再试", "农场动物牧场工厂订单",
                           "升级解锁装饰房间顾客", "种子小麦玉米胡萝卜", "鸡蛋牛奶羊毛面包蛋糕"};
    // No line has more than ten ideographs, so each fits on an empty page, but the 58 together do
    // not.
    for (const char* line : lines) {
        TextLayout l = text.Layout(line, s);
        // Equal generations mean the quads point into the current atlas, even if it was reset
        // while this line was being laid out.
        EXPECT_EQ(l.atlasGeneration, text.Atlas().Generation());
        EXPECT_EQ(l.quads.size(), DecodeUtf8(line).size());
        for (const auto& q : l.quads) {
            EXPECT_EQ(q.page, 0);
            EXPECT_LE(q.u1, 1.0f);
            EXPECT_LE(q.v1, 1.0f);
        }
    }
    // Proves that the page really filled up; otherwise the checks above would never have met a
    // reset.
    EXPECT_GT(text.Stats().atlasResets, 0);
}

}  // namespace
}  // namespace tb
