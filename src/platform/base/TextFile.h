// Reading the game's text files (data, layouts, models, scripts) and parsing
// them as JSON without letting anything escape: a missing file, a folder in
// its place, an unreadable file, broken or too deeply nested JSON and numbers
// too large for a double all come back as one plain reason for the caller to
// put after the file's name. Also the helpers that keep such messages short
// and printable whatever bytes the file or the command held.
#pragma once
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tb {

// Nesting deeper than this is refused before parsing: our loaders walk the
// tree recursively, and no file of the game comes near it.
constexpr int kMaxJsonDepth = 64;

// Reads the whole file. On failure `why` is "cannot be read: no such file",
// "cannot be read: it is a folder, not a file" or "cannot be read: <reason>".
bool ReadTextFile(const std::filesystem::path& file, std::string& out, std::string& why);

// Parses `text` as one JSON value; never throws. On failure `why` is a short
// sentence ("not valid JSON: parse error at line 3, column 7: ...",
// "nested deeper than 64 levels", "a number is out of range (...)").
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& why,
                   int maxDepth = kMaxJsonDepth);
bool ParseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& why,
                   int maxDepth = kMaxJsonDepth);

// Reads and parses in one go (the reasons of both steps above).
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& why,
                  int maxDepth = kMaxJsonDepth);

// Whether the brackets of `text` (outside strings) nest at most `maxDepth` deep.
bool JsonDepthWithin(std::string_view text, int maxDepth);

// `text` made safe to show in a one-line message: NUL, control bytes and
// backslashes escaped (\0, \n, \x01, \\), everything else kept as it is.
std::string Printable(std::string_view text);
// Printable(), cut to at most `maxBytes` of the original with "..." after.
std::string Excerpt(std::string_view text, size_t maxBytes = 48);
// A JSON value as a short excerpt of its text, for "expected ..., got ..." messages.
std::string JsonExcerpt(const nlohmann::json& value, size_t maxBytes = 48);
std::string JsonExcerpt(const nlohmann::ordered_json& value, size_t maxBytes = 48);

}  // namespace tb
