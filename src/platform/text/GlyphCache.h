// Rasterised glyphs by (face, glyph, pixel size, outline width), kept in the
// glyph atlas (internal to the text layer). The outline layer is the glyph
// widened by the outline width (FreeType's stroker, outside border), drawn
// beneath the plain glyph. When the atlas is full it is reset and the cache
// emptied; callers compare the atlas generation to notice.
#pragma once
#include <ft2build.h>

#include <cstdint>
#include <unordered_map>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

namespace tb {

class FontFace;
struct TextStats;

struct CachedGlyph {
    AtlasSlot slot;  // empty rectangle: nothing to draw (spaces)
    int left = 0;    // bitmap's left edge from the pen position
    int top = 0;     // bitmap's top edge above the baseline
};

class GlyphCache {
public:
    GlyphCache(FT_Library library, GlyphAtlas& atlas, TextStats& stats);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The glyph's bitmap, rasterised on first use. `outline26` is the outline
    // width in 1/64 pixels and only matters for the outline layer.
    const CachedGlyph& Get(FontFace& face, uint32_t faceId, uint32_t glyph, int pixelSize, int outline26,
                           GlyphLayer layer);
    size_t Size() const { return entries_.size(); }

private:
    struct Key {
        uint32_t face;
        uint32_t glyph;
        uint32_t sizeAndOutline;  // pixel size << 16 | outline width in 1/64 px (0 for fill)
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = (uint64_t(k.face) << 48) ^ (uint64_t(k.glyph) << 24) ^ k.sizeAndOutline;
            return std::hash<uint64_t>()(h * 0x9E3779B97F4A7C15ull);
        }
    };
    CachedGlyph Rasterize(FontFace& face, uint32_t glyph, int pixelSize, int outline26);

    GlyphAtlas& atlas_;
    TextStats& stats_;
    FT_Stroker stroker_ = nullptr;
    std::unordered_map<Key, CachedGlyph, KeyHash> entries_;
};

}  // namespace tb
