// FreeType face wrapper (see FontFace.h).
#include "platform/text/FontFace.h"

#include <fmt/format.h>

#include FT_ADVANCES_H

namespace tb {

// Wraps one FreeType face so that text can be measured in ems, apart from any pixel size. Open()
// hands out a face only if it is scalable, and the destructor releases it. Glyph indices and
// advances are looked up in FreeType once and then served from per-face maps, while kerning is
// asked for on each call.
std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const std::filesystem::path& path, int index,
                                         std::string& error) {
    FT_Face face = nullptr;
    FT_Error e = FT_New_Face(library, path.c_str(), index, &face);
    if (e != 0) {
        error = fmt::format("cannot read font face {} of {} (FreeType error {})", index, path.string(), e);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        error = fmt::format("font {} has no scalable outlines", path.string());
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::unique_ptr<FontFace>(new FontFace(face, path, index));
}

// Relies on Open() having refused unscalable faces: units_per_EM is the divisor for every metric
// here.
FontFace::FontFace(FT_Face face, std::filesystem::path path, int index)
    : face_(face),
      path_(std::move(path)),
      index_(index),
      unitsPerEm_(static_cast<float>(face->units_per_EM)) {
    ascender_ = face->ascender / unitsPerEm_;
    descender_ = face->descender / unitsPerEm_;
    lineHeight_ = face->height / unitsPerEm_;
    // Keeps stacked lines from overlapping: with ascender 0.9, descender -0.3 and height 1.0, the
    // line height becomes 1.2.
    if (lineHeight_ < ascender_ - descender_) lineHeight_ = ascender_ - descender_;
}

FontFace::~FontFace() {
    FT_Done_Face(face_);
}

uint32_t FontFace::GlyphIndex(char32_t cp) {
    auto it = glyphOf_.find(cp);
    if (it != glyphOf_.end()) return it->second;
    uint32_t g = FT_Get_Char_Index(face_, cp);
    glyphOf_.emplace(cp, g);
    return g;
}

float FontFace::AdvanceEm(uint32_t glyph) {
    auto it = advanceOf_.find(glyph);
    if (it != advanceOf_.end()) return it->second;
    FT_Fixed advance = 0;
    float em = 0.0f;
    // A failed read leaves 0, which is cached as well, so that glyph is not tried again.
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) == 0) em = advance / unitsPerEm_;
    advanceOf_.emplace(glyph, em);
    return em;
}

float FontFace::KerningEm(uint32_t left, uint32_t right) const {
    if (!FT_HAS_KERNING(face_)) return 0.0f;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
    return k.x / unitsPerEm_;
}

bool FontFace::SetPixelSize(int pixels) {
    if (pixels == pixelSize_) return true;
    // On failure pixelSize_ keeps its old value, so asking again for the same size retries.
    if (FT_Set_Pixel_Sizes(face_, 0, pixels) != 0) return false;
    pixelSize_ = pixels;
    return true;
}

std::string FontFace::FamilyName() const {
    std::string name = face_->family_name ? face_->family_name : "";
    if (face_->style_name) name += std::string(" ") + face_->style_name;
    return name;
}

}  // namespace tb
