// Draws laid-out text into a CPU image: headless screenshots and the text
// tests' pictures. Quads are drawn at their atlas pixel size (a layout is
// made at the size it is shown), outline layer first, alpha-blended.
#pragma once
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

namespace tb {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, row 0 at the top

    RgbaImage() = default;
    RgbaImage(int w, int h, glm::u8vec4 background);
};

// Draws `layout` with its box's top-left corner at `offset`.
void DrawText(RgbaImage& image, const TextLayout& layout, const GlyphAtlas& atlas, glm::vec2 offset,
              glm::u8vec4 fillColour, glm::u8vec4 outlineColour = {0, 0, 0, 255});

}  // namespace tb
