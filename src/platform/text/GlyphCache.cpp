// Glyph rasterisation into the atlas (see GlyphCache.h).
#include "platform/text/GlyphCache.h"

#include <cstddef>
#include <vector>

#include FT_GLYPH_H

#include "platform/base/Log.h"
#include "platform/text/FontFace.h"
#include "platform/text/TextSystem.h"

namespace tb {

// Renders each glyph once into the atlas and answers later requests from a map. Get builds the key
// and, on a miss, calls Rasterize, which loads the glyph, widens its outline if asked, renders it
// and writes the bitmap to a slot. A full atlas is reset together with the map, so a reference
// returned by Get can be invalidated by a later call that misses.
GlyphCache::GlyphCache(FT_Library library, GlyphAtlas& atlas, TextStats& stats)
    : atlas_(atlas), stats_(stats) {
    if (FT_Stroker_New(library, &stroker_) != 0) stroker_ = nullptr;
}

GlyphCache::~GlyphCache() {
    if (stroker_) FT_Stroker_Done(stroker_);
}

const CachedGlyph& GlyphCache::Get(FontFace& face, uint32_t faceId, uint32_t glyph, int pixelSize,
                                   int outline26, GlyphLayer layer) {
    // The fill bitmap does not depend on the outline width, so zeroing it lets every outline width
    // share one fill entry.
    if (layer == GlyphLayer::Fill) outline26 = 0;
    Key key{faceId, glyph, (uint32_t(pixelSize) << 16) | (uint32_t(outline26) & 0xFFFF)};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        ++stats_.glyphCacheHits;
        return it->second;
    }
    CachedGlyph g = Rasterize(face, glyph, pixelSize, outline26);
    // Inserted only after Rasterize, which may clear the map. Failed glyphs are stored as empty
    // records too, so they are not tried again until the map is cleared.
    return entries_.emplace(key, g).first->second;
}

CachedGlyph GlyphCache::Rasterize(FontFace& face, uint32_t glyph, int pixelSize, int outline26) {
    CachedGlyph result;
    FT_Face ft = face.Handle();
    if (!face.SetPixelSize(pixelSize) ||
        FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
        return result;
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(ft->glyph, &g) != 0) return result;
    if (outline26 > 0 && stroker_ && g->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker_Set(stroker_, outline26, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph_StrokeBorder(&g, stroker_, 0, 1);
    }
    // The last argument frees the source glyph on success only, so the failure path still has to
    // release it.
    if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(g);
        return result;
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
    const FT_Bitmap& bm = bg->bitmap;
    result.left = bg->left;
    result.top = bg->top;
    ++stats_.glyphsRasterized;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        auto slot = atlas_.Allocate(w, h);
        if (!slot) {
            // Full: start the atlas afresh. Everything cached points into it.
            Log::Info("text: glyph atlas full ({} pages), clearing it", atlas_.PageCount());
            atlas_.Reset();
            entries_.clear();
            ++stats_.atlasResets;
            slot = atlas_.Allocate(w, h);
        }
        if (slot) {
            const int pitch = bm.pitch;
            // A negative pitch means the rows are stored bottom up: with h = 3 and pitch = -8 the
            // top row starts at byte 16, and Write steps back to 8 and 0.
            const uint8_t* src = pitch >= 0 ? bm.buffer : bm.buffer + static_cast<ptrdiff_t>(h - 1) * -pitch;
            atlas_.Write(*slot, src, pitch);
            result.slot = *slot;
        } else {
            Log::Warn("text: glyph {} of {} at {} px is larger than an atlas page", glyph,
                      face.Path().string(), pixelSize);
        }
    }
    FT_Done_Glyph(g);
    return result;
}

}  // namespace tb
