// One FreeType face of a font file (internal to the text layer). Advances
// and kerning are read in font units, so measuring text never depends on
// the size the face is currently set to; only rasterising sets a size.
#pragma once
#include <ft2build.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include FT_FREETYPE_H

namespace tb {

class FontFace {
public:
    // Opens face `index` of `path`; null with `error` set when FreeType
    // cannot read it.
    static std::unique_ptr<FontFace> Open(FT_Library library, const std::filesystem::path& path, int index,
                                          std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Glyph index of a code point, 0 when the face has none.
    uint32_t GlyphIndex(char32_t cp);
    // Horizontal advance in ems.
    float AdvanceEm(uint32_t glyph);
    // Kerning between two glyphs in ems (0 for faces without a kerning table).
    float KerningEm(uint32_t left, uint32_t right) const;
    // Sets the pixel size used by the next rasterisation (cheap when unchanged).
    bool SetPixelSize(int pixels);

    FT_Face Handle() const { return face_; }
    const std::filesystem::path& Path() const { return path_; }
    int Index() const { return index_; }
    std::string FamilyName() const;
    // Line metrics in ems (descender is negative).
    float AscenderEm() const { return ascender_; }
    float DescenderEm() const { return descender_; }
    float LineHeightEm() const { return lineHeight_; }

private:
    FontFace(FT_Face face, std::filesystem::path path, int index);

    FT_Face face_;
    std::filesystem::path path_;
    int index_;
    float unitsPerEm_;
    float ascender_, descender_, lineHeight_;
    int pixelSize_ = 0;
    std::unordered_map<char32_t, uint32_t> glyphOf_;
    std::unordered_map<uint32_t, float> advanceOf_;
};

}  // namespace tb
