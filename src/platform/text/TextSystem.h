// The text service: loads fonts (fallback chains of FreeType faces),
// normalises and lays out UTF-8 texts into glyph quads, and keeps the glyph
// atlas the quads point into. It knows nothing of the GPU: the renderer
// uploads Atlas() pages whose dirty flag is set and draws the quads.
// Glyphs are rasterised once per (face, glyph, pixel size, outline width)
// and reused by every later layout. Not thread-safe: use it from one thread.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/FontSpec.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

namespace tb {

struct TextStats {
    int64_t glyphsRasterized = 0;  // bitmaps made (fill and outline each count)
    int64_t glyphCacheHits = 0;    // bitmaps found already in the atlas
    int64_t atlasResets = 0;       // times a full atlas was cleared to make room
    int64_t layouts = 0;
};

struct TextSystemOptions {
    int atlasPageSize = 1024;
    int atlasMaxPages = 8;
};

class TextSystem {
public:
    explicit TextSystem(FontLocator locator = FontLocator::FromEnvironment(), TextSystemOptions options = {});
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // Opens the faces of a font and registers it under fontSpec.name (faces
    // shared with fonts already loaded are opened once). On failure nothing
    // is registered and `error` names the missing or unreadable file.
    std::optional<FontId> AddFont(const FontSpec& fontSpec, std::string& error);
    // Adds StandardFonts(); false with `error` set when a file is missing.
    bool AddStandardFonts(std::string& error);
    std::optional<FontId> FindFont(std::string_view name) const;
    int FontCount() const;
    // Position in the font's fallback chain of the face that draws a code
    // point, none when no face has it.
    std::optional<int> FaceFor(FontId font, char32_t cp);
    // "family style" of every face of a font, in fallback order (diagnostics).
    std::vector<std::string> FaceNames(FontId font) const;

    // Lays a text out, rasterising the glyphs not yet in the atlas.
    TextLayout Layout(std::string_view utf8, const TextStyle& style);
    // The same, reusing `out`'s storage (per-frame labels).
    void Layout(std::string_view utf8, const TextStyle& style, TextLayout& out);
    // Size of a text without touching the atlas (best fit and wrapping apply).
    TextMetrics Measure(std::string_view utf8, const TextStyle& style);
    // Code points of a text (after normalisation) that no face of the font draws.
    std::u32string MissingGlyphs(std::string_view utf8, FontId font);

    GlyphAtlas& Atlas();
    const GlyphAtlas& Atlas() const;
    const TextStats& Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
