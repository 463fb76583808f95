// A running engine on a memory store and a fake clock, with helpers to
// step frames of exactly 1/60 s.
#pragma once
#include <memory>

#include "platform/clock/FakeClock.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemoryStore.h"

namespace test {

struct EngineFixture {
    static constexpr double kFrame = 1.0 / 60.0;

    tb::MemoryStore store;
    tb::FakeClock clock;
    std::unique_ptr<tb::Engine> engine;

    EngineFixture() { engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 1234}); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kFrame);
    }
    // Steps until `seconds` of game time have passed (rounded to frames).
    void Seconds(double seconds) { Frames(int(seconds * 60.0 + 0.5)); }
};

}  // namespace test
