// Holds the windowed loop to the game's frame-rate target. Each frame has a
// deadline one period after the last one, so small sleep overshoots do not
// add up into a slower rate; a frame that ran late by more than a period
// starts the schedule again from now instead of racing to catch up.
#pragma once
#include <chrono>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The moment the next frame may start, given the time the current one
    // finished; `now` itself when there is no target (0 or less).
    Clock::time_point NextFrameStart(Clock::time_point now, int targetFps) {
        if (targetFps <= 0) {
            started_ = false;
            return now;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
        if (!started_ || period != period_ || now - deadline_ > period) {
            started_ = true;
            period_ = period;
            deadline_ = now + period;
            return deadline_;
        }
        // Within a period of the last deadline, so the next one is still ahead.
        deadline_ += period;
        return deadline_;
    }

private:
    bool started_ = false;
    Clock::duration period_{};
    Clock::time_point deadline_{};
};
