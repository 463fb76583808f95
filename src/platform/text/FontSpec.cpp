// Font discovery and the game's standard fonts (see FontSpec.h).
#include "platform/text/FontSpec.h"

#include <cstdlib>
#include <system_error>

namespace tb {

// Describes the standard fonts as plain data and finds font files on disk. StandardFonts() opens
// nothing; it only lists faces by relative path. A FontLocator holds an ordered list of folders,
// and Find() turns such a path into a real one, or an empty path when nothing matches.
std::vector<FontSpec> StandardFonts() {
    const FontFaceSpec icons{
        "truetype/font-awesome/fontawesome-webfont.ttf", 0, {Icon::Block}, "fonts-font-awesome"};
    // Face 2 of the Noto Sans CJK collections is the Simplified Chinese one.
    FontSpec regular{"Regular",
                     {icons,
                      {"truetype/dejavu/DejaVuSans.ttf", 0, {}, "fonts-dejavu-core"},
                      {"opentype/noto/NotoSansCJK-Regular.ttc", 2, {}, "fonts-noto-cjk"}}};
    FontSpec bold{"Bold",
                  {icons,
                   {"truetype/dejavu/DejaVuSans-Bold.ttf", 0, {}, "fonts-dejavu-core"},
                   {"opentype/noto/NotoSansCJK-Bold.ttc", 2, {}, "fonts-noto-cjk"}}};
    // Copied once bold is complete, so both list the same faces.
    FontSpec boldOutline = bold;
    boldOutline.name = "Bold Outline";
    boldOutline.outlineEm = 0.1f;
    return {regular, bold, boldOutline};
}

FontLocator FontLocator::FromEnvironment() {
    // A non-empty override replaces the system and home folders instead of joining them.
    if (const char* dir = std::getenv("TILLBROOK_FONT_DIR"); dir && *dir) return FontLocator({dir});
    std::vector<std::filesystem::path> dirs{"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    }
    return FontLocator(std::move(dirs));
}

FontLocator::FontLocator(std::vector<std::filesystem::path> dirs) : dirs_(std::move(dirs)) {}

std::filesystem::path FontLocator::Find(const std::string& file) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path asked(file);
    if (asked.is_absolute()) return fs::is_regular_file(asked, ec) ? asked : fs::path();
    // Every folder is tried for the exact path before any is walked, so an exact match in a later
    // folder beats a stray namesake in an earlier one.
    for (const auto& dir : dirs_) {
        if (fs::is_regular_file(dir / asked, ec)) return dir / asked;
    }
    // Not where the name says: look for the file name anywhere below.
    const fs::path name = asked.filename();
    for (const auto& dir : dirs_) {
        if (!fs::is_directory(dir, ec)) continue;
        // Passing ec keeps the walk from throwing; an error ends this folder only.
        // "truetype/dejavu/DejaVuSans.ttf" also matches "TTF/DejaVuSans.ttf" here; among several
        // namesakes, directory order decides.
        for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == name && it->is_regular_file(ec)) return it->path();
        }
    }
    return {};
}

}  // namespace tb
