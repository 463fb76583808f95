// Reading text files and parsing JSON without exceptions (see TextFile.h).
#include "platform/base/TextFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tb {
namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] ": the
// player or designer needs only what follows.
std::string ExceptionText(const std::exception& e) {
    // Only a view into the exception's own text, so the result has to be built while `e` is alive.
    std::string_view what = e.what();
    if (!what.empty() && what.front() == '[') {
        const size_t close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return Excerpt(what, 160);
}

template <typename JsonT>
bool ParseAny(std::string_view text, JsonT& out, std::string& why, int maxDepth) {
    // Refusing here leaves `out` as it was, whereas a failed parse below resets it to null.
    if (!JsonDepthWithin(text, maxDepth)) {
        why = fmt::format("nested deeper than {} levels", maxDepth);
        return false;
    }
    try {
        out = JsonT::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The two nlohmann types derive from std::exception, so they must be caught before the
        // general case. Both exception classes are shared by json and ordered_json, which is why
        // one template serves both.
        why = "not valid JSON: " + ExceptionText(e);
    } catch (const nlohmann::json::out_of_range& e) {
        // A number such as 1e999 is well-formed JSON but does not fit a double, so it gets its own
        // reason.
        why = "a number is out of range (" + ExceptionText(e) + ")";
    } catch (const std::exception& e) {
        why = "not valid JSON: " + ExceptionText(e);
    }
    out = JsonT();
    return false;
}

// An indent of -1 writes the value on one line. The whole value is written out before it is cut,
// so the cost follows its full size, not `maxBytes`.
template <typename JsonT>
std::string ExcerptOf(const JsonT& value, size_t maxBytes) {
    // Errors never throw here: invalid UTF-8 in a string is replaced.
    return Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), maxBytes);
}

}  // namespace

bool ReadTextFile(const std::filesystem::path& file, std::string& out, std::string& why) {
    std::error_code ec;
    // The error_code overload reports trouble without throwing. Failures other than a missing file
    // fall through to the open below, which supplies the reason.
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        why = "cannot be read: no such file";
        return false;
    }
    // Some platforms open a folder as a stream and fail only on reading, so it is ruled out before
    // the open.
    if (status.type() == std::filesystem::file_type::directory) {
        why = "cannot be read: it is a folder, not a file";
        return false;
    }
    // Cleared so that an older failure is not reported as this one; the stream may fail without
    // setting errno, hence the fallback text.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = std::string("cannot be read: ") + (errno ? std::strerror(errno) : "the file does not open");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = "cannot be read: reading failed part way";
        return false;
    }
    // An empty file also ends here and gives an empty string. `out` is not touched on the failure
    // paths above.
    out = std::move(text).str();
    return true;
}

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& why, int maxDepth) {
    return ParseAny(text, out, why, maxDepth);
}

bool ParseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& why, int maxDepth) {
    return ParseAny(text, out, why, maxDepth);
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& why, int maxDepth) {
    std::string text;
    // Parsing is skipped when reading fails, so `why` keeps the reason of the first step that
    // failed.
    return ReadTextFile(file, text, why) && ParseJsonText(text, out, why, maxDepth);
}

// Counts brackets without matching their kinds, since the parser does that. With maxDepth 2,
// "[[1]]" peaks at 2 and passes, while "[[[" fails at the third bracket.
bool JsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            // A stray closer can take the count below zero; the parser rejects the text at that
            // same closer.
            --depth;
        }
    }
    return true;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the `< 0x20`
        // test below; the cast keeps them out of the escapes.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\0':
                out += "\\0";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Doubled so that a backslash followed by n in the text cannot be confused with an
            // escaped newline.
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out += fmt::format("\\x{:02x}", c);
                else
                    out += ch;
        }
    }
    return out;
}

std::string Excerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return Printable(text);
    // The text is longer than `maxBytes` here, so text[cut] is in range. For "aé" (61 C3 A9) and a
    // limit of 2, text[2] is a continuation byte, so the cut moves back to 1 and gives "a...".
    size_t cut = maxBytes;
    // Do not split a UTF-8 sequence: back up to the start of the character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // Cutting comes before escaping, so no escape is split; the result can be longer than
    // `maxBytes`.
    return Printable(text.substr(0, cut)) + "...";
}

std::string JsonExcerpt(const nlohmann::json& value, size_t maxBytes) {
    return ExcerptOf(value, maxBytes);
}
std::string JsonExcerpt(const nlohmann::ordered_json& value, size_t maxBytes) {
    return ExcerptOf(value, maxBytes);
}

}  // namespace tb
