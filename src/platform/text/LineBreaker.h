// Text as a row of measured items and its division into lines (internal to
// the text layer). Widths are in ems so one shaping serves every size that
// best fit tries. Lines break at hard newlines, after spaces, after hyphens
// and between any two ideographs (never before closing or after opening
// punctuation); a word wider than the line is broken between letters.
#pragma once
#include <cstdint>
#include <vector>

namespace tb {

enum class ItemKind : uint8_t { Glyph, Space, Newline, ZeroWidth };

// Line-breaking properties of a code point (bits).
enum BreakFlag : uint8_t {
    kBreakIdeographic = 1,  // a line may break before or after it
    kBreakClosing = 2,      // may not start a line
    kBreakOpening = 4,      // may not end a line
    kBreakAfter = 8,        // hyphens and the zero-width space: a line may break after it
    kBreakNever = 16,       // the no-break space: glues its neighbours
};

struct TextItem {
    char32_t cp = 0;
    ItemKind kind = ItemKind::Glyph;
    uint8_t breakFlags = 0;
    int16_t face = -1;  // face id, -1 for items that draw nothing
    uint32_t glyph = 0;
    float advanceEm = 0.0f;
    float kernEm = 0.0f;     // kerning with the previous item, applied before this one
    uint32_t charIndex = 0;  // index in the normalised text
};

struct TextLine {
    int begin = 0;  // first item
    int end = 0;    // one past the last item drawn (trailing spaces excluded)
    float widthEm = 0.0f;
};

ItemKind ClassifyCodePoint(char32_t cp);
uint8_t BreakFlagsOf(char32_t cp);
// Whether a line may end between `before` and `after`.
bool CanBreakBetween(const TextItem& before, const TextItem& after);
// Greedy line breaking; maxWidthEm <= 0 breaks at newlines only.
void BreakLines(const std::vector<TextItem>& items, float maxWidthEm, std::vector<TextLine>& lines);

}  // namespace tb
