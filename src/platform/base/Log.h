// The diagnostic log: one line per message to stderr (stdout belongs to the
// automation protocol). Tests can capture lines through a sink.
#pragma once
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace tb {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

namespace Log {

using Sink = std::function<void(LogLevel, std::string_view)>;

// Lowest level written to stderr (Info by default).
void SetLevel(LogLevel level);
LogLevel GetLevel();
// Parses "debug", "info", "warn", "error" or "off"; false when the text is none of them.
bool ParseLevel(std::string_view text, LogLevel& out);

// Replaces the extra sink that receives every line at every level (tests);
// an empty function removes it. Returns the previous sink.
Sink SetSink(Sink sink);

void Write(LogLevel level, std::string_view message);

template <typename... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace Log
}  // namespace tb
