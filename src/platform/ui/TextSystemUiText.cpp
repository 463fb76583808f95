// The FreeType text layer behind the toolkit's text seam.
#include "platform/text/TextSystem.h"
#include "platform/ui/UiServices.h"

namespace tb {

// Forwards font look-up, measuring, layout and the atlas generation to the wrapped TextSystem;
// Text hashes that generation to notice when its cached glyph quads are stale.
std::optional<FontId> TextSystemUiText::FindFont(std::string_view name) { return text_.FindFont(name); }

TextMetrics TextSystemUiText::Measure(std::string_view utf8, const TextStyle& style) {
    return text_.Measure(utf8, style);
}

void TextSystemUiText::Layout(std::string_view utf8, const TextStyle& style, TextLayout& out) {
    text_.Layout(utf8, style, out);
}

uint32_t TextSystemUiText::AtlasGeneration() const { return text_.Atlas().Generation(); }

}  // namespace tb
