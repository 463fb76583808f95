// Unicode canonical normalisation to composed form (NFC). The fonts draw
// precomposed letters (Noto Sans CJK has no combining dot below), so every
// text is normalised before layout: "a" + U+0323 + U+0302 becomes U+1EAD.
#pragma once
#include <string>
#include <string_view>

namespace tb {

std::u32string NormalizeNfc(std::u32string_view codePoints);
std::string NormalizeNfc(std::string_view utf8);

// The canonical combining class of a code point (0 for starters).
int CanonicalCombiningClass(char32_t cp);

}  // namespace tb
