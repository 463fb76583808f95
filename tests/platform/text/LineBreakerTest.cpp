// Line breaking on synthetic items (every glyph 1 em wide, spaces half an
// em), so the cases read as character counts and no font is involved.
#include <gtest/gtest.h>

#include "platform/text/LineBreaker.h"
#include "platform/text/Utf8.h"

namespace tb {
namespace {

std::vector<TextItem> Items(std::u32string_view text) {
    std::vector<TextItem> items;
    for (size_t i = 0; i < text.size(); ++i) {
        TextItem it;
        it.cp = text[i];
        it.kind = ClassifyCodePoint(it.cp);
        it.breakFlags = BreakFlagsOf(it.cp);
        it.charIndex = static_cast<uint32_t>(i);
        it.face = it.kind == ItemKind::Glyph || it.kind == ItemKind::Space ? 0 : -1;
        it.advanceEm = it.kind == ItemKind::Glyph ? 1.0f : it.kind == ItemKind::Space ? 0.5f : 0.0f;
        items.push_back(it);
    }
    return items;
}

// Lines joined with '|', each as the text it draws.
std::string Broken(std::string_view utf8, float maxWidthEm) {
    std::u32string text = DecodeUtf8(utf8);
    std::vector<TextItem> items = Items(text);
    std::vector<TextLine> lines;
    BreakLines(items, maxWidthEm, lines);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '|';
        out += EncodeUtf8(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
    }
    return out;
}

struct BreakCase {
    const char* text;
    float width;
    const char* lines;
};

// Test names show the text and the width, not the bytes of the case.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << '"' << c.text << "\" in " << c.width << " em"; }

class LineBreakTable : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakTable, BreaksWhereExpected) {
    const BreakCase& c = GetParam();
    EXPECT_EQ(Broken(c.text, c.width), c.lines) << "text: " << c.text << " width " << c.width;
}

// clang-format off
const BreakCase kBreakCases[] = {
    {"", 10, ""},
    {"Harvest", 0, "Harvest"},                                  // unbounded
    {"Tap to harvest", 0, "Tap to harvest"},
    {"Tap to harvest", 7, "Tap to|harvest"},                    // "Tap to" is 5.5 em
    {"Tap to harvest", 5, "Tap|to|harve|st"},
    {"Tap   to", 4, "Tap|to"},                                  // spaces hang and are dropped
    {"Thu hoạch", 5, "Thu|hoạch"},
    {"Nhiệm vụ hoàn thành", 9, "Nhiệm vụ|hoàn|thành"},
    {"Supercalifragilistic", 8, "Supercal|ifragili|stic"},      // no break point: cut the word
    {"well-known", 6, "well-|known"},
    {"a\nb", 0, "a|b"},
    {"a\n", 0, "a|"},                                           // a final newline opens a line
    {"\n\n", 0, "||"},
    {"任务完成", 2, "任务|完成"},                                 // between any two ideographs
    {"任务完成", 3, "任务完|成"},
    {"收获。浇水", 2, "收|获。|浇水"},                            // 。 never starts a line
    {"（商店）浇水", 3, "（商|店）浇|水"},                         // （ never ends one
    {"Level 5任务", 6, "Level|5任务"},
    {"Lv 10\u200B50", 5, "Lv 10|50"},                           // a zero-width space is a break point
    {"no\u00A0break", 4, "no\u00A0b|reak"},                     // a no-break space is not
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, LineBreakTable, testing::ValuesIn(kBreakCases));

TEST(LineBreaker, LineWidthLeavesOutTrailingSpacesAndLeadingKerning) {
    std::vector<TextItem> items = Items(U"ab  ");
    items[0].kernEm = 5.0f;  // kerning against nothing before the line
    items[1].kernEm = -0.25f;
    std::vector<TextLine> lines;
    BreakLines(items, 0, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].end, 2);
    EXPECT_FLOAT_EQ(lines[0].widthEm, 1.75f);
}

}  // namespace
}  // namespace tb
