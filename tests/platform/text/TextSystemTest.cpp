// The text service with the game's real fonts: coverage of the three
// languages and the icons, the fallback chain, font errors, layout geometry
// (wrapping, alignment, best fit), outlines and glyph caching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "TextPicture.h"
#include "platform/text/TextSystem.h"
#include "platform/text/Utf8.h"
#include "support/TempDir.h"

namespace tb {
namespace {

// Runs strings through layout, measuring and drawing, and checks the resulting quads, metrics,
// glyph atlas and pixels. The fixture tests share one TextSystem, so the fonts load once, and the
// atlas and its counters carry over from one test to the next; a test that counts glyphs therefore
// has to compare with a reading of its own. Style gives a font and a size, and each test sets the
// box, wrapping, alignment or outline it needs on top. The tests at the end build their own
// TextSystem, because they need an empty or a different font folder.
std::string Icon(char32_t cp) {
    return EncodeUtf8(std::u32string(1, cp));
}

class TextSystemTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        text_ = new TextSystem(FontLocator::FromEnvironment());
        std::string error;
        ASSERT_TRUE(text_->AddStandardFonts(error)) << error;
    }
    static void TearDownTestSuite() {
        delete text_;
        text_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(text_, nullptr); }

    // Unwraps the lookup with value(), so a misspelt or unloaded name stops the test instead of
    // quietly measuring with another font.
    static FontId Font(const char* name) { return text_->FindFont(name).value(); }
    // Fields not set here keep the defaults of TextStyle, which is why tests can measure a text
    // before they give it a box.
    static TextStyle Style(const char* font, float px) {
        TextStyle s;
        s.font = Font(font);
        s.pixelSize = px;
        return s;
    }

    static TextSystem* text_;
};
TextSystem* TextSystemTest::text_ = nullptr;

TEST_F(TextSystemTest, StandardFontsChainLatinChineseAndIcons) {
    const FontId regular = Font("Regular");
    // The order of the names is the order of the fallback chain, and the face numbers in the cases
    // below are indexes into it.
    auto names = text_->FaceNames(regular);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_NE(names[0].find("FontAwesome"), std::string::npos) << names[0];
    EXPECT_NE(names[1].find("DejaVu Sans"), std::string::npos) << names[1];
    EXPECT_NE(names[2].find("Noto Sans CJK SC"), std::string::npos) << names[2];

    struct Case {
        char32_t cp;
        // Empty when no face in the chain has the character.
        std::optional<int> face;
    } cases[] = {
        {U'A', 1},        {U'\u1EAD', 1},  // Vietnamese from the Latin face
        {U'\u6536', 2},   {U'\uFF0C', 2},  // ideograph and fullwidth comma from Noto
        {Icon::Star, 0},  {Icon::Diamond, 0},
        {Icon::Money, 0}, {U'\u0378', std::nullopt},  // unassigned: nobody draws it
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_->FaceFor(regular, c.cp), c.face) << std::hex << uint32_t(c.cp);
}

TEST_F(TextSystemTest, GameTextsHaveNoMissingGlyphs) {
    const std::string texts[] = {
        "Harvest",
        "Shop",
        "Quest complete!",
        "Level 12: 3,450 / 10,000",
        "Thu hoạch",
        "Tưới nước",
        "Cửa hàng",
        "Nhiệm vụ hoàn thành",
        "Đồng ý, cảm ơn bạn. Ẩn hiện, ữ ỹ ỵ ặ ẳ",
        "收获",
        "浇水",
        "商店",
        "任务完成",
        "金币不足！（请稍后再试）",
        Icon(Icon::Star) + Icon(Icon::Cog) + Icon(Icon::ShoppingCart) + Icon(Icon::Diamond) +
            Icon(Icon::Money) + Icon(Icon::Gift) + Icon(Icon::Lock) + Icon(Icon::Bolt),
        Icon(Icon::Money) + " 400  " + Icon(Icon::Diamond) + " 5",
    };
    // Every text is tried with every font, since a fallback face missing from just one chain would
    // otherwise go unnoticed: 3 fonts times 16 texts make 48 layouts.
    for (const char* font : {"Regular", "Bold", "Bold Outline"}) {
        for (const auto& t : texts) {
            TextLayout l = text_->Layout(t, Style(font, 32));
            EXPECT_TRUE(l.missing.empty()) << font << ": " << t << " misses U+" << std::hex
                                           << (l.missing.empty() ? 0 : uint32_t(l.missing[0]));
        }
    }
}

TEST_F(TextSystemTest, MissingGlyphIsReportedAndDrawnAsABox) {
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the b would become part of \xB8. The bytes CD B8 are the UTF-8 form of U+0378.
    TextLayout l = text_->Layout(
        "a\xCD\xB8"
        "b",
        Style("Regular", 32));  // U+0378
    EXPECT_EQ(l.missing, std::u32string(U"\u0378"));
    // One quad each for a, the box and b: the missing character still takes its place in the text.
    EXPECT_EQ(l.quads.size(), 3u);
    // Repeats are kept, one entry per occurrence, so the same character missing twice is reported
    // twice.
    EXPECT_EQ(text_->MissingGlyphs("x\xCD\xB8y\xCD\xB8", Font("Regular")), std::u32string(U"\u0378\u0378"));
}

TEST_F(TextSystemTest, DecomposedVietnameseLaysOutLikePrecomposed) {
    // Base letters followed by combining marks: e, then U+0323 (dot below, CC A3) and U+0302
    // (circumflex, CC 82) must come out as the single letter ệ. Without composing them first, the
    // text would have more characters than its precomposed twin.
    const std::string decomposed = "Nhie\xCC\xA3\xCC\x82m vu\xCC\xA3 hoa\xCC\x80n tha\xCC\x80nh";
    TextLayout a = text_->Layout(decomposed, Style("Regular", 40));
    TextLayout b = text_->Layout("Nhiệm vụ hoàn thành", Style("Regular", 40));
    EXPECT_TRUE(a.missing.empty());
    // Has to stop the test on a mismatch, because the loop indexes both lists with the length of
    // the first.
    ASSERT_EQ(a.quads.size(), b.quads.size());
    for (size_t i = 0; i < a.quads.size(); ++i) {
        EXPECT_EQ(a.quads[i].x0, b.quads[i].x0);
        // Matching texture coordinates show that both spellings use the same cached glyph column,
        // not just glyphs of similar width.
        EXPECT_EQ(a.quads[i].u0, b.quads[i].u0);
    }
    EXPECT_EQ(a.metrics.size, b.metrics.size);
}

TEST_F(TextSystemTest, KerningTightensPairs) {
    TextStyle s = Style("Regular", 64);
    float pair = text_->Measure("AV", s).size.x;
    float apart = text_->Measure("A", s).size.x + text_->Measure("V", s).size.x;
    // The margin of one pixel keeps a rounding difference from passing as kerning.
    EXPECT_LT(pair, apart - 1.0f);
}

TEST_F(TextSystemTest, WrapsWithinTheBox) {
    // The box is as wide as `widest` (measured with the same font) plus a pixel.
    struct Case {
        const char* text;
        // Null gives a box width of 0, which means no limit: such a text breaks at its own
        // newlines only.
        const char* widest;
        // Spaces at a break belong to neither line. For 收获。浇水 the box holds two ideographs, but
        // the full stop may not begin a line, so 获 moves down with it and 收 stays alone.
        std::vector<std::string> lines;
    } cases[] = {
        {"Nhiệm vụ hoàn thành", "hoàn thành", {"Nhiệm vụ", "hoàn thành"}},
        {"Tưới nước Cửa hàng", "Tưới nước", {"Tưới nước", "Cửa hàng"}},
        {"任务完成", "任务", {"任务", "完成"}},
        {"收获。浇水", "收获", {"收", "获。", "浇水"}},
        {"Tap to harvest", nullptr, {"Tap to harvest"}},
        {"Shop\nQuest", nullptr, {"Shop", "Quest"}},
    };
    for (const auto& c : cases) {
        TextStyle s = Style("Regular", 40);
        s.wrap = true;
        s.box = {c.widest ? text_->Measure(c.widest, s).size.x + 1 : 0.0f, 0.0f};
        TextLayout l = text_->Layout(c.text, s);
        // firstChar and endChar count code points, not bytes, and endChar is exclusive. Slicing
        // the UTF-8 string with them would cut Vietnamese and Chinese characters apart.
        std::u32string text = DecodeUtf8(c.text);
        std::vector<std::string> got;
        for (const auto& line : l.lines) {
            got.push_back(EncodeUtf8(text.substr(line.firstChar, line.endChar - line.firstChar)));
            if (s.box.x > 0) {
                EXPECT_LE(line.width, s.box.x) << c.text;
            }
        }
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(l.metrics.lineCount, static_cast<int>(c.lines.size()));
        EXPECT_FLOAT_EQ(l.metrics.size.y, l.metrics.lineCount * l.metrics.lineHeight);
        // Baselines step by the line height.
        for (size_t i = 1; i < l.lines.size(); ++i)
            EXPECT_NEAR(l.lines[i].baseline - l.lines[i - 1].baseline, l.metrics.lineHeight, 1.0f);
    }
}

TEST_F(TextSystemTest, AlignsInTheBoxAndAroundAnAnchor) {
    const char* text = "Cửa hàng";
    TextStyle base = Style("Bold", 36);
    // Measured before a box is set, so w and h are the size of the text itself and the expected
    // origins can be derived from them.
    TextMetrics m = text_->Measure(text, base);
    const float w = m.size.x, h = m.size.y;
    struct Case {
        TextAlignH h;
        TextAlignV v;
        glm::vec2 box;
        // Expected top left corner of the text block. A text 100 wide centred in a box of 400
        // starts at (400 - 100) / 2 = 150; with a box of 0 the same formula gives -50, which
        // centres it on the point.
        glm::vec2 origin;
    } cases[] = {
        {TextAlignH::Left, TextAlignV::Top, {400, 200}, {0, 0}},
        {TextAlignH::Center, TextAlignV::Middle, {400, 200}, {(400 - w) / 2, (200 - h) / 2}},
        {TextAlignH::Right, TextAlignV::Bottom, {400, 200}, {400 - w, 200 - h}},
        {TextAlignH::Center, TextAlignV::Middle, {0, 0}, {-w / 2, -h / 2}},  // anchored on a point
        {TextAlignH::Right, TextAlignV::Top, {0, 0}, {-w, 0}},
    };
    for (const auto& c : cases) {
        TextStyle s = base;
        s.alignH = c.h;
        s.alignV = c.v;
        s.box = c.box;
        TextLayout l = text_->Layout(text, s);
        EXPECT_NEAR(l.origin.x, c.origin.x, 0.01f);
        EXPECT_NEAR(l.origin.y, c.origin.y, 0.01f);
        // The ink follows: the glyphs sit inside the aligned line box, give or take a pixel of bearing.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        // Collects the bounding box of all the glyph quads; the starting values lie far outside
        // any layout, so the first quad replaces them.
        for (const auto& q : l.quads) {
            minX = std::min(minX, q.x0), maxX = std::max(maxX, q.x1);
            minY = std::min(minY, q.y0), maxY = std::max(maxY, q.y1);
        }
        EXPECT_GE(minX, c.origin.x - 2);
        EXPECT_LE(maxX, c.origin.x + w + 2);
        EXPECT_GE(minY, c.origin.y - 4);  // stacked Vietnamese marks may rise a little above the ascender
        EXPECT_LE(maxY, c.origin.y + h + 2);
    }
}

TEST_F(TextSystemTest, BestFitShrinksToTheBoxButNotBelowTheMinimum) {
    TextStyle s = Style("Bold", 60);
    s.bestFit = true;
    s.minPixelSize = 20;
    // The width at full size, from which the boxes below are derived.
    const float widthAt60 = text_->Measure("Nhiệm vụ hoàn thành", s).size.x;

    // Width grows roughly in step with the size, so half the width calls for about half of 60.
    // That is where the range from 28 to 30 comes from, with room for rounding and whole-pixel
    // sizes.
    s.box = {widthAt60 / 2, 100};
    TextMetrics half = text_->Measure("Nhiệm vụ hoàn thành", s);
    EXPECT_TRUE(half.fits);
    EXPECT_LE(half.size.x, s.box.x);
    EXPECT_GE(half.pixelSize, 28);  // the largest size that fits, not any size
    EXPECT_LE(half.pixelSize, 30);
    TextLayout l = text_->Layout("Nhiệm vụ hoàn thành", s);
    // Measure and Layout must settle on the same size, or a caller that measures first would
    // reserve the wrong space.
    EXPECT_EQ(l.metrics.pixelSize, half.pixelSize);

    // A tenth of the width would need about 6 pixels, below the minimum of 20. The search stops at
    // 20 and reports through fits that the text still overflows.
    s.box = {widthAt60 / 10, 100};
    TextMetrics tiny = text_->Measure("Nhiệm vụ hoàn thành", s);
    EXPECT_FALSE(tiny.fits);
    EXPECT_EQ(tiny.pixelSize, 20);

    // With a pixel to spare at full size, nothing may shrink.
    s.box = {widthAt60 + 1, 100};
    EXPECT_EQ(text_->Measure("Nhiệm vụ hoàn thành", s).pixelSize, 60);

    // Wrapped text shrinks until its lines fit the height.
    TextStyle w = Style("Regular", 60);
    w.wrap = w.bestFit = true;
    // At 60 pixels the fourteen ideographs, each about 60 wide, need at least three lines of 300,
    // which is more than 150 high. Only a smaller size can fit.
    w.box = {300, 150};
    TextMetrics wrapped = text_->Measure("任务完成 收获 浇水 商店 任务完成", w);
    EXPECT_TRUE(wrapped.fits);
    EXPECT_LT(wrapped.pixelSize, 60);
    EXPECT_LE(wrapped.size.y, 150);
    EXPECT_GT(wrapped.lineCount, 1);
}

TEST_F(TextSystemTest, OutlinedGlyphsAreLargerAndDrawnBeneath) {
    TextStyle s = Style("Bold", 40);
    s.outlineWidth = 3.0f;
    TextLayout l = text_->Layout("Ab\u00A0收" + Icon(Icon::Star), s);  // the no-break space draws nothing
    // Four visible characters, each with an outline quad and a fill quad.
    ASSERT_EQ(l.quads.size(), 8u);
    // All outlines come before all fills, so a quad and its partner are 4 apart. Alternating them
    // would let the outline of one letter cover the fill of the letter before it.
    for (size_t i = 0; i < 4; ++i) {
        const GlyphQuad& outline = l.quads[i];
        const GlyphQuad& fill = l.quads[i + 4];
        ASSERT_EQ(outline.layer, GlyphLayer::Outline);
        ASSERT_EQ(fill.layer, GlyphLayer::Fill);
        EXPECT_EQ(outline.charIndex, fill.charIndex);
        // An outline of 3 pixels on both sides adds about 6 to the width and height and moves the
        // near edges by about 3; the limits of 5 and 2 leave a pixel for rounding.
        EXPECT_GE(outline.x1 - outline.x0, fill.x1 - fill.x0 + 5);
        EXPECT_GE(outline.y1 - outline.y0, fill.y1 - fill.y0 + 5);
        EXPECT_LE(outline.x0, fill.x0 - 2);
        EXPECT_LE(outline.y0, fill.y0 - 2);
    }
    // The font's own outline ("Bold Outline") applies when the style sets none.
    TextLayout own = text_->Layout("Ab", Style("Bold Outline", 40));
    EXPECT_EQ(own.quads.size(), 4u);
    EXPECT_EQ(text_->Layout("Ab", Style("Bold", 40)).quads.size(), 2u);
}

TEST_F(TextSystemTest, CachedGlyphsAreReusedWithoutRasterising) {
    const std::string label = "Thu hoạch 收获 " + Icon(Icon::Star) + " Level 12: 3,450 gold";
    TextStyle s = Style("Bold", 44);
    s.outlineWidth = 2.0f;
    TextLayout first = text_->Layout(label, s);
    GlyphAtlas& atlas = text_->Atlas();
    // Clears the dirty marks left by the first layout and by earlier tests, so that AnyDirty below
    // can only report changes made from here on.
    for (int i = 0; i < atlas.PageCount(); ++i) atlas.MarkUploaded(i);
    // Read after the first layout, because the counter also includes glyphs rasterised by other
    // tests.
    const int64_t rasterized = text_->Stats().glyphsRasterized;
    const int64_t used = atlas.UsedArea();
    const int pages = atlas.PageCount();

    TextLayout again = text_->Layout(label, s);
    EXPECT_EQ(text_->Stats().glyphsRasterized, rasterized);
    EXPECT_EQ(atlas.UsedArea(), used);
    EXPECT_EQ(atlas.PageCount(), pages);
    EXPECT_FALSE(atlas.AnyDirty());
    ASSERT_EQ(again.quads.size(), first.quads.size());
    for (size_t i = 0; i < first.quads.size(); ++i) EXPECT_EQ(again.quads[i].u0, first.quads[i].u0);

    // A new size is new glyphs, and the pages they land on are dirty again.
    s.pixelSize = 45;
    // The result is not needed; the call is made for its effect on the atlas. One pixel more in
    // size is enough to miss the cache.
    text_->Layout(label, s);
    EXPECT_GT(text_->Stats().glyphsRasterized, rasterized);
    EXPECT_TRUE(atlas.AnyDirty());
}

TEST_F(TextSystemTest, DrawnTextsLookRight) {
    test::TempDir tmp;
    const auto dir = test::PreviewDir(tmp.Path());
    struct Picture {
        const char* name;
        std::string text;
        const char* font;
        float outline;
    } pictures[] = {
        {"text-english.png", "Quest complete! AV Wa\nLevel 12: 3,450 gold", "Bold", 0},
        {"text-vietnamese.png", "Thu hoạch, Tưới nước\nCửa hàng, Nhiệm vụ hoàn thành\nẬ Ẫ Ữ Ở ặ ỹ đ",
         "Regular", 0},
        {"text-chinese.png", "收获 浇水 商店\n任务完成！（金币）", "Regular", 0},
        {"text-icons-outline.png",
         Icon(Icon::Star) + Icon(Icon::Cog) + Icon(Icon::ShoppingCart) + Icon(Icon::Diamond) + " 5 " +
             Icon(Icon::Money) + Icon(Icon::Gift) + Icon(Icon::Lock) + Icon(Icon::Bolt) + "\nCửa hàng 商店",
         "Bold", 3},
    };
    for (const auto& p : pictures) {
        TextStyle s = Style(p.font, 48);
        s.outlineWidth = p.outline;
        // The height of 0 sets no limit, so the picture takes its height from the measured text.
        // The 40 extra pixels in both directions leave a margin of 20 on each side, matching the
        // drawing position of 20, 20.
        s.box = {720, 0};
        s.wrap = true;
        s.alignH = TextAlignH::Center;
        TextLayout l = text_->Layout(p.text, s);
        EXPECT_TRUE(l.missing.empty()) << p.name;
        RgbaImage image(760, static_cast<int>(l.metrics.size.y) + 40, {250, 240, 210, 255});
        DrawText(image, l, text_->Atlas(), {20, 20}, {60, 110, 40, 255}, {255, 255, 255, 255});
        // Ink lands inside the text's box only.
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* px = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                // Pixels that still have the exact background colour are not ink; blended glyph
                // edges differ from it and do count.
                if (px[0] == 250 && px[1] == 240 && px[2] == 210) continue;
                // Tests rows only, with 8 pixels of slack above and below for stacked marks and
                // the 3 pixel outline.
                bool in = y >= 20 - 8 && y < 20 + l.metrics.size.y + 8;
                (in ? inside : outside)++;
            }
        }
        // Guards against an empty picture, which would pass the check for stray ink.
        EXPECT_GT(inside, 1000) << p.name;
        EXPECT_EQ(outside, 0) << p.name;
        EXPECT_TRUE(test::WritePng(image, dir / p.name)) << (dir / p.name);
    }
}

TEST(TextSystemFonts, MissingOrBrokenFontFileIsAClearError) {
    test::TempDir dir;
    // The only search folder is an empty one, so the first standard font file already fails.
    TextSystem text(FontLocator({dir.Path()}));
    std::string error;
    EXPECT_FALSE(text.AddStandardFonts(error));
    EXPECT_NE(error.find("fontawesome-webfont.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-font-awesome"), std::string::npos) << error;
    EXPECT_NE(error.find(dir.Path().string()), std::string::npos) << error;
    // A failed load must not leave a half-built font registered.
    EXPECT_EQ(text.FontCount(), 0);

    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before AddFont reads it.
    std::ofstream(dir.File("broken.ttf")) << "not a font";
    FontSpec broken{"Broken", {{"broken.ttf", 0, {}, ""}}};
    // Emptied so that the text found below can only come from the second failure.
    error.clear();
    EXPECT_FALSE(text.AddFont(broken, error));
    EXPECT_NE(error.find("broken.ttf"), std::string::npos) << error;
    EXPECT_EQ(text.FontCount(), 0);

    // A layout with no font loaded draws nothing rather than failing.
    TextLayout l = text.Layout("Harvest", TextStyle{});
    EXPECT_TRUE(l.quads.empty());
}

TEST(TextSystemFonts, FontFolderComesFromTheEnvironment) {
    test::TempDir dir;
    const char* old = std::getenv("TILLBROOK_FONT_DIR");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string saved = old ? old : "";
    setenv("TILLBROOK_FONT_DIR", dir.Path().c_str(), 1);
    FontLocator fromEnv = FontLocator::FromEnvironment();
    // Restored before the first assertion, since a failing ASSERT returns early and would leave
    // the changed folder to later tests. A variable that was unset is removed again, not set to an
    // empty string.
    if (old)
        setenv("TILLBROOK_FONT_DIR", saved.c_str(), 1);
    else
        unsetenv("TILLBROOK_FONT_DIR");
    ASSERT_EQ(fromEnv.Dirs().size(), 1u);
    EXPECT_EQ(fromEnv.Dirs()[0], dir.Path());
    std::filesystem::create_directories(dir.Path() / "sub");
    std::ofstream(dir.Path() / "sub" / "Face.ttf") << "x";
    // The file lies one level down, so Find has to search subfolders as well; a name it cannot
    // find gives an empty path.
    EXPECT_EQ(fromEnv.Find("Face.ttf"), dir.Path() / "sub" / "Face.ttf");
    EXPECT_TRUE(fromEnv.Find("Other.ttf").empty());

    // The standard fonts load from a flat folder holding just their files.
    const FontLocator system({"/usr/share/fonts"});
    for (const auto& fontSpec : StandardFonts()) {
        for (const auto& face : fontSpec.faces) {
            const auto found = system.Find(face.file);
            ASSERT_FALSE(found.empty()) << face.file;
            const auto link = dir.Path() / found.filename();
            // Fonts can share a face file, and create_symlink throws when the link already exists.
            if (!std::filesystem::exists(link)) std::filesystem::create_symlink(found, link);
        }
    }
    TextSystem text(FontLocator({dir.Path()}));
    std::string error;
    EXPECT_TRUE(text.AddStandardFonts(error)) << error;
    EXPECT_EQ(text.FontCount(), 3);
}

}  // namespace
}  // namespace tb
