// Text labels on the real FreeType text layer: fitted sizes are what the
// layer measures, and drawing yields glyphs inside the atlas pages.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawList.h"

namespace {

struct RealTextTest : uitest::UiFixture {
    std::unique_ptr<tb::TextSystem> fonts;
    std::unique_ptr<tb::TextSystemUiText> seam;
    void SetUp() override {
        fonts = std::make_unique<tb::TextSystem>();
        std::string error;
        if (!fonts->AddStandardFonts(error)) GTEST_SKIP() << "fonts not installed: " << error;
        seam = std::make_unique<tb::TextSystemUiText>(*fonts);
        ui->SetTextEngine(seam.get());
    }
};

TEST_F(RealTextTest, FitterUsesTheMeasuredSizeAndDrawingMakesGlyphs) {
    auto& g = Node(*root, "Label");
    auto& t = g.AddComponent<tb::Text>();
    t.text = "Thu hoạch 收获";  // Vietnamese and Chinese in one label
    t.fontSize = 40;
    t.font = "Bold";
    auto& fit = g.AddComponent<tb::ContentSizeFitter>();
    fit.horizontalFit = fit.verticalFit = tb::ContentSizeFitter::FitMode::PreferredSize;

    tb::TextStyle style;
    style.font = *fonts->FindFont("Bold");
    style.pixelSize = 40;
    const tb::TextMetrics m = fonts->Measure(t.text, style);
    ASSERT_GT(m.size.x, 0);
    const tb::UiRectF r = ScreenRect(g);
    EXPECT_NEAR(r.w, m.size.x, 0.01);
    EXPECT_NEAR(r.h, m.size.y, 0.01);

    tb::UiDrawList list;
    ui->BuildDrawList(list);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].glyphCount, 10u);  // one per visible character
    for (uint32_t i = 0; i < list.items[0].glyphCount; ++i) {
        const tb::UiDrawGlyph& q = list.glyphs[list.items[0].firstGlyph + i];
        EXPECT_LT(q.page, fonts->Atlas().PageCount());
        EXPECT_GE(q.uvMin.x, 0.0f);
        EXPECT_LE(q.uvMax.y, 1.0f);
        // Inside the label's box, give or take the glyphs' side bearings.
        EXPECT_GE(q.rect.x, r.x - 4);
        EXPECT_LE(q.rect.x + q.rect.w, r.x + r.w + 4);
    }
}

}  // namespace
