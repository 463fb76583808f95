// Line breaking (see LineBreaker.h).
#include "platform/text/LineBreaker.h"

#include <algorithm>

namespace tb {
namespace {

// Sorts code points into item kinds and break flags, and cuts a row of measured items into lines.
// BreakLines adds up widths from the line's start and uses CanBreakBetween to remember the latest
// place where the line may end. When a glyph would overflow, it cuts at that place, or right
// before the glyph if there is none, and measures again from the cut. MakeLine then trims the
// line's end and computes its final width.
bool IsIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) ||  // CJK radicals, ideographic description
           (c >= 0x3000 && c <= 0x303F) ||  // CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x31FF) ||  // kana, bopomofo, Hangul compatibility jamo
           (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // fullwidth forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographic planes
}

// May not start a line.
bool IsClosing(char32_t c) {
    static constexpr char32_t kClosing[] = {',',    '.',    '!',    '?',    ':',    ';',    ')',    ']',
                                            '}',    '%',    0x2019, 0x201D, 0x2026, 0x3001, 0x3002, 0x3009,
                                            0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B,
                                            0x30FC, 0x3005, 0x309D, 0x309E, 0x30FB, 0xFF01, 0xFF09, 0xFF0C,
                                            0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

// May not end a line.
bool IsOpening(char32_t c) {
    static constexpr char32_t kOpening[] = {'(',    '[',    '{',    0x2018, 0x201C, 0x3008,
                                            0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016,
                                            0x3018, 0x301A, 0xFF08, 0xFF3B, 0xFF5B};
    return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

TextLine MakeLine(const std::vector<TextItem>& items, int begin, int end) {
    while (end > begin &&
           (items[end - 1].kind == ItemKind::Space || items[end - 1].kind == ItemKind::ZeroWidth))
        --end;
    TextLine line{begin, end, 0.0f};
    // The first item's kerning refers to an item that is not on this line, so it is left out, just
    // as BreakLines does when measuring.
    for (int i = begin; i < end; ++i)
        line.widthEm += items[i].advanceEm + (i > begin ? items[i].kernEm : 0.0f);
    return line;
}

}  // namespace

// Newline and tab must be tested before the control range, which would otherwise make them
// zero-width. U+00A0 is in none of the lists and so counts as a Glyph: it keeps its width and is
// not trimmed at a line's end.
ItemKind ClassifyCodePoint(char32_t c) {
    if (c == '\n') return ItemKind::Newline;
    if (c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A)) return ItemKind::Space;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || c == 0x2060 ||
        c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F))
        return ItemKind::ZeroWidth;
    return ItemKind::Glyph;
}

uint8_t BreakFlagsOf(char32_t c) {
    if (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
    uint8_t f = 0;
    if (IsIdeographic(c)) f |= kBreakIdeographic;
    if (IsClosing(c)) f |= kBreakClosing;
    if (IsOpening(c)) f |= kBreakOpening;
    if (c == '-' || c == 0x2010 || c == 0x2013 || c == 0x200B) f |= kBreakAfter;
    if (c == 0xA0 || c == 0x2060 || c == 0xFEFF) f |= kBreakNever;
    return f;
}

bool CanBreakBetween(const TextItem& a, const TextItem& b) {
    // Refusing a break before a space puts the break after the last of several spaces. A newline
    // needs no break before it, as it ends the line itself.
    if (b.kind == ItemKind::Space || b.kind == ItemKind::Newline) return false;
    if (a.kind == ItemKind::Space) return true;
    const uint8_t fa = a.breakFlags, fb = b.breakFlags;
    // The prohibitions come before the permissions below: an ideograph followed by U+3002 stays
    // with it although ideographs allow breaks. Only a preceding space, tested earlier, overrides
    // them.
    if (((fa | fb) & kBreakNever) || (fb & kBreakClosing) || (fa & kBreakOpening)) return false;
    if (fa & kBreakAfter) return true;
    return ((fa | fb) & kBreakIdeographic) != 0;
}

void BreakLines(const std::vector<TextItem>& items, float maxWidthEm, std::vector<TextLine>& lines) {
    lines.clear();
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    // Absorbs float rounding, so text whose advances add up to exactly the box width is not
    // wrapped.
    constexpr float kSlackEm = 1e-4f;
    int start = 0, i = 0, lastBreak = -1;
    float width = 0.0f;
    while (true) {
        if (i == n || items[i].kind == ItemKind::Newline) {
            lines.push_back(MakeLine(items, start, i));
            if (i == n) break;
            start = i = i + 1;
            width = 0.0f;
            lastBreak = -1;
            if (start == n) {  // a final newline opens an empty last line
                lines.push_back(MakeLine(items, n, n));
                break;
            }
            continue;
        }
        const TextItem& it = items[i];
        const float w = it.advanceEm + (i > start ? it.kernEm : 0.0f);
        // Only glyphs can overflow, so trailing spaces may hang past the edge. Requiring i > start
        // gives each line at least one item; without it, a glyph wider than the box would be cut
        // off before itself forever.
        if (maxWidthEm > 0.0f && it.kind == ItemKind::Glyph && i > start &&
            width + w > maxWidthEm + kSlackEm) {
            // With "ab cd" at 1 em per item and a limit of 4, "d" would reach 5. The last break is
            // index 3, so the first line is "ab" with its space trimmed, and measuring restarts at
            // "c".
            const int at = lastBreak > start ? lastBreak : i;
            lines.push_back(MakeLine(items, start, at));
            start = at;
            while (start < n && items[start].kind == ItemKind::Space) ++start;
            if (start == n) break;
            i = start;
            width = 0.0f;
            lastBreak = -1;
            continue;
        }
        width += w;
        if (i + 1 < n && CanBreakBetween(it, items[i + 1])) lastBreak = i + 1;
        ++i;
    }
}

}  // namespace tb
