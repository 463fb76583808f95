// Holding the windowed loop to the frame-rate target: deadlines one period
// apart whatever each frame took, no drift from sleep overshoot, a late
// frame restarting the schedule instead of a burst of catch-up frames.
#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::duration;
using std::chrono::duration_cast;

Clock::duration Ms(double ms) { return duration_cast<Clock::duration>(duration<double, std::milli>(ms)); }
double MsOf(Clock::duration d) { return duration<double, std::milli>(d).count(); }

TEST(FramePacerTest, SixtyFramesASecondWithoutDriftWhateverTheFramesTakeAndSleepsOvershoot) {
    FramePacer pacer;
    Clock::time_point now{};
    const Clock::time_point start = now;
    // Work of 2 to 12 ms and sleeps that wake up to 1.5 ms late.
    for (int frame = 0; frame < 600; ++frame) {
        now += Ms(2.0 + (frame % 11));
        const Clock::time_point next = pacer.NextFrameStart(now, 60);
        ASSERT_GE(next, now) << "never a start in the past";
        now = next + Ms((frame % 4) * 0.5);
    }
    // 600 frames of 1/60 s: ten seconds, not ten plus the overshoots.
    EXPECT_NEAR(MsOf(now - start), 10000.0 + 1.5, 2.0);
}

TEST(FramePacerTest, ALateFrameStartsTheScheduleAgainAndNoTargetMeansNoWait) {
    FramePacer pacer;
    Clock::time_point now{};
    Clock::time_point next = pacer.NextFrameStart(now, 60);
    EXPECT_NEAR(MsOf(next - now), 1000.0 / 60.0, 0.01);
    now = next + Ms(80.0);  // a stall of several frames
    next = pacer.NextFrameStart(now, 60);
    EXPECT_NEAR(MsOf(next - now), 1000.0 / 60.0, 0.01) << "one period from now, no burst of short frames";
    now = next + Ms(10.0);  // a frame of 10 ms: the next one starts on the schedule
    next = pacer.NextFrameStart(now, 60);
    EXPECT_NEAR(MsOf(next - now), 1000.0 / 60.0 - 10.0, 0.01);
    for (int fps : {0, -1}) EXPECT_EQ(pacer.NextFrameStart(now, fps), now) << fps;
    // A new target takes effect at once.
    next = pacer.NextFrameStart(now, 30);
    EXPECT_NEAR(MsOf(next - now), 1000.0 / 30.0, 0.01);
}

}  // namespace
