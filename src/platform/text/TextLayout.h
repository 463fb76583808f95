// What a laid-out text is: glyph quads placed in a box, each pointing into
// an atlas page, plus the measured size. Coordinates are real pixels with the
// origin at the box's top-left corner and y growing downwards. A box side of
// 0 is unbounded: the lines then align on that axis's origin (centred text
// with a zero-width box is centred on x = 0), which suits world-space labels.
#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tb {

using FontId = int;

enum class TextAlignH : uint8_t { Left, Center, Right };
enum class TextAlignV : uint8_t { Top, Middle, Bottom };

struct TextStyle {
    FontId font = 0;
    float pixelSize = 32.0f;            // em size in real pixels, rounded to whole pixels
    std::optional<float> outlineWidth;  // outline in pixels; unset takes the font's own (0: none)
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    glm::vec2 box{0.0f, 0.0f};   // box size in pixels; 0 on an axis is unbounded
    bool wrap = false;           // break lines to the box width
    bool bestFit = false;        // shrink the size until the text fits the box...
    float minPixelSize = 14.0f;  // ...but not below this
    float lineSpacing = 1.0f;    // multiple of the font's line height
};

// Quads of the outline layer are drawn in the outline colour beneath the
// fill layer's quads, which are drawn in the text colour.
enum class GlyphLayer : uint8_t { Outline, Fill };

struct GlyphQuad {
    float x0, y0, x1, y1;  // screen rectangle (pixels, y down, relative to the box)
    float u0, v0, u1, v1;  // atlas rectangle (0..1; v = 0 is the page's first row)
    uint16_t page;         // atlas page index
    GlyphLayer layer;
    uint32_t charIndex;  // index of the code point in the normalised text
};

struct TextMetrics {
    glm::vec2 size{0.0f, 0.0f};  // widest line x (line count * line height)
    float pixelSize = 0.0f;      // size used: smaller than asked when best fit shrank the text
    int lineCount = 0;
    float lineHeight = 0.0f;  // pixels from one baseline to the next
    float ascender = 0.0f;    // pixels from a line's top to its baseline
    bool fits = true;         // the text fits the box (always true for an unbounded box)
    float lastLineWidth = 0.0f;  // pixels: how full the last line is (wrapped texts)
};

struct TextLineInfo {
    uint32_t firstChar = 0;  // normalised code point index of the line's first character
    uint32_t endChar = 0;    // one past its last drawn character (trailing spaces excluded)
    float x = 0.0f;          // left edge after alignment
    float width = 0.0f;
    float baseline = 0.0f;  // y of the baseline
};

struct TextLayout {
    std::vector<GlyphQuad> quads;  // every outline quad first, then every fill quad, in reading order
    std::vector<TextLineInfo> lines;
    TextMetrics metrics;
    glm::vec2 origin{0.0f, 0.0f};  // top-left of the first line's box after alignment
    std::u32string missing;        // code points no face has (drawn as the primary face's box)
    uint32_t atlasGeneration = 0;  // atlas contents the quads refer to
};

}  // namespace tb
