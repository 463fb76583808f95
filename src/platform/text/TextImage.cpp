// CPU text drawing (see TextImage.h).
#include "platform/text/TextImage.h"

#include <cmath>

namespace tb {

// Fills an RGBA image with a background and blends laid-out glyphs over it. DrawText maps each
// quad back to whole atlas pixels, clips it to the image pixel by pixel and mixes in the layer's
// colour by coverage. Quads are drawn in list order, so later ones cover earlier ones.
RgbaImage::RgbaImage(int w, int h, glm::u8vec4 background) : width(w), height(h) {
    pixels.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = background.r;
        pixels[i + 1] = background.g;
        pixels[i + 2] = background.b;
        pixels[i + 3] = background.a;
    }
}

void DrawText(RgbaImage& image, const TextLayout& layout, const GlyphAtlas& atlas, glm::vec2 offset,
              glm::u8vec4 fillColour, glm::u8vec4 outlineColour) {
    if (layout.atlasGeneration != atlas.Generation()) return;  // quads point at dropped glyphs
    for (const GlyphQuad& q : layout.quads) {
        if (q.page >= atlas.PageCount()) continue;
        const AtlasPage& page = atlas.Page(q.page);
        const glm::u8vec4 colour = q.layer == GlyphLayer::Fill ? fillColour : outlineColour;
        // Rounding recovers the whole pixel when the float product lands just below it, where
        // truncation would read one pixel too early.
        const int sx = static_cast<int>(std::lround(q.u0 * page.size));
        const int sy = static_cast<int>(std::lround(q.v0 * page.size));
        const int w = static_cast<int>(std::lround((q.u1 - q.u0) * page.size));
        const int h = static_cast<int>(std::lround((q.v1 - q.v0) * page.size));
        const int dx = static_cast<int>(std::lround(q.x0 + offset.x));
        const int dy = static_cast<int>(std::lround(q.y0 + offset.y));
        for (int row = 0; row < h; ++row) {
            const int y = dy + row;
            if (y < 0 || y >= image.height) continue;
            for (int col = 0; col < w; ++col) {
                const int x = dx + col;
                if (x < 0 || x >= image.width) continue;
                const int coverage = page.pixels[static_cast<size_t>(sy + row) * page.size + sx + col];
                // Coverage scales the colour's alpha: 128 with alpha 255 gives 128. Over an opaque
                // pixel the alpha below stays full: 128 + 255 * 127 / 255 = 255.
                const int a = coverage * colour.a / 255;
                if (a == 0) continue;
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>((colour[c] * a + p[c] * (255 - a)) / 255);
                p[3] = static_cast<uint8_t>(a + p[3] * (255 - a) / 255);
            }
        }
    }
}

}  // namespace tb
