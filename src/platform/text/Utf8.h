// UTF-8 to code points and back. Malformed input never fails: each bad
// byte, overlong form, surrogate or out-of-range value decodes to U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace tb {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace tb
