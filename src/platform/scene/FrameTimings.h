// Wall time spent in each part of the frame, summed over the frames an
// engine steps while it has a FrameTimings attached (Engine::SetFrameTimings).
// The headless runner's --frame-report prints it; nothing is measured while
// none is attached.
#pragma once
#include <array>
#include <cstdint>

namespace tb {

enum class FrameSection {
    Input,        // input hooks of other services
    Interface,    // layout and pointer routing
    Navigation,   // the navmesh agents' update
    FixedUpdate,  // components' FixedUpdate
    Physics,      // the fixed-step hooks: physics and its trigger callbacks
    Update,       // pending Starts and Update
    Timers,       // scheduler ticks and routines
    LateUpdate,
    Tweens,
    Render,       // render hooks: the scene view's draw and the interface's submission
    EndOfFrame,   // deferred destruction, scene loads, the store's commit
    Count,
};

const char* FrameSectionName(FrameSection section);

struct FrameTimings {
    std::array<double, size_t(FrameSection::Count)> seconds{};
    int64_t frames = 0;
    double gameSeconds = 0.0;  // game time the measured frames advanced

    double Total() const {
        double sum = 0.0;
        for (double s : seconds) sum += s;
        return sum;
    }
};

}  // namespace tb
