// Collects log lines written during a test (and still lets them reach stderr).
#pragma once
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace test {

struct LogCapture {
    std::vector<std::string> lines;
    tb::Log::Sink previous;

    LogCapture() {
        previous = tb::Log::SetSink([this](tb::LogLevel level, std::string_view text) {
            if (level >= tb::LogLevel::Warn) lines.emplace_back(text);
        });
    }
    ~LogCapture() { tb::Log::SetSink(previous); }
};

}  // namespace test
