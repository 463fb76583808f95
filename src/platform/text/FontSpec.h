// What a font is made of, and where its files are found. A font is a
// fallback chain of faces: each code point is drawn by the first face that
// has a glyph for it (a face may be limited to some code point ranges, as
// the icon face is to the private-use block). Faces are found by file name
// in the font folders: $TILLBROOK_FONT_DIR alone when it is set (tests),
// otherwise the system font folders.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tb {

struct CodeRange {
    char32_t first;
    char32_t last;
};

struct FontFaceSpec {
    std::string file;             // path below a font folder, or an absolute path (see Find)
    int faceIndex = 0;            // face inside a collection (.ttc)
    std::vector<CodeRange> only;  // when not empty, the face is used for these code points only
    std::string package;          // Debian package that installs the file (named in errors)
};

struct FontSpec {
    std::string name;
    std::vector<FontFaceSpec> faces;  // fallback order; the first unrestricted face sets line metrics
    float outlineEm = 0.0f;           // outline thickness as a fraction of the size (0: plain)
};

// The game's fonts: Latin with Vietnamese (DejaVu Sans), then Simplified
// Chinese and anything else (Noto Sans CJK SC), with Font Awesome 4.7 for the
// icon code points U+F000-U+F2FF. "Regular", "Bold" and "Bold Outline"
// (the outlined variant used for captions over the world).
std::vector<FontSpec> StandardFonts();

// Icon code points of Font Awesome 4.7, to be mixed into texts.
namespace Icon {
constexpr char32_t Star = 0xF005;
constexpr char32_t Cog = 0xF013;
constexpr char32_t Lock = 0xF023;
constexpr char32_t Gift = 0xF06B;
constexpr char32_t ShoppingCart = 0xF07A;
constexpr char32_t Money = 0xF0D6;
constexpr char32_t Bolt = 0xF0E7;
constexpr char32_t Diamond = 0xF219;
constexpr CodeRange Block{0xF000, 0xF2FF};
}  // namespace Icon

class FontLocator {
public:
    // $TILLBROOK_FONT_DIR alone when set, otherwise the system font folders.
    static FontLocator FromEnvironment();
    explicit FontLocator(std::vector<std::filesystem::path> dirs);

    // Full path of `file`: `folder/file` for the first folder holding it,
    // else a file of the same name anywhere below a folder (so a test folder
    // can hold the fonts side by side); an absolute path is taken as it is.
    // Empty when absent.
    std::filesystem::path Find(const std::string& file) const;
    const std::vector<std::filesystem::path>& Dirs() const { return dirs_; }

private:
    std::vector<std::filesystem::path> dirs_;
};

}  // namespace tb
