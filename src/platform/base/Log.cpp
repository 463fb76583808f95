/*
 * Sends each message down two independent paths: first to the optional sink, whatever the level,
 * then to a coloured stderr logger if the level reaches g_level. The formatting templates build
 * their text before calling Write, so a message below the threshold still costs its formatting.
 * The level and the sink are plain globals without a lock and the logger is spdlog's
 * single-threaded kind, so calls must not overlap across threads.
 */
#include "platform/base/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace tb::Log {
namespace {

LogLevel g_level = LogLevel::Info;
Sink g_sink;

spdlog::logger& Logger() {
    // Built on first use and kept: spdlog refuses to register a second logger under the same name.
    static auto logger = [] {
        auto l = spdlog::stderr_color_st("tillbrook");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // Lets everything through, so that g_level is the one filter.
        l->set_level(spdlog::level::trace);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: break;
    }
    return spdlog::level::off;
}

}  // namespace

void SetLevel(LogLevel level) { g_level = level; }
LogLevel GetLevel() { return g_level; }

// The match is exact and case-sensitive; `out` keeps its value when nothing matches.
bool ParseLevel(std::string_view text, LogLevel& out) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warn", LogLevel::Warn},
        {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (const auto& [name, level] : kNames) {
        if (text == name) {
            out = level;
            return true;
        }
    }
    return false;
}

Sink SetSink(Sink sink) {
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void Write(LogLevel level, std::string_view message) {
    if (g_sink) g_sink(level, message);
    // With g_level Off (4), Error (3) fails the first test; a message sent at Off itself would
    // pass it, hence the second. The "{}" keeps braces in the message from being read as a format.
    if (level >= g_level && level != LogLevel::Off) Logger().log(ToSpd(level), "{}", message);
}

}  // namespace tb::Log
