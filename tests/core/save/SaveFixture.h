// A memory store and a fake clock made current for one test, and a log
// capture for the lines the saved state writes.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"

namespace test {

class SaveFixture : public ::testing::Test {
protected:
    SaveFixture() {
        tb::KeyValueStore::SetCurrent(&store);
        tb::Clock::SetCurrent(&clock);
        previousSink = tb::Log::SetSink([this](tb::LogLevel level, std::string_view text) {
            if (level >= tb::LogLevel::Warn) logLines.emplace_back(text);
        });
    }
    ~SaveFixture() override {
        tb::Log::SetSink(previousSink);
        tb::KeyValueStore::SetCurrent(nullptr);
        tb::Clock::SetCurrent(nullptr);
    }

    tb::MemoryStore store;
    tb::FakeClock clock;
    std::vector<std::string> logLines;
    tb::Log::Sink previousSink;
};

}  // namespace test
