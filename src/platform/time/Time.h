// Game time of one running game. Advanced only by the engine's frame step,
// so headless runs are exactly repeatable.
#pragma once
#include <cstdint>

namespace tb {

class Time {
public:
    // Seconds of game time since the game started, up to this frame (the
    // first frame of 1/60 s reads 1/60). Between frames: up to the last one.
    double time() const { return time_; }
    // Length of the current frame in seconds (inside FixedUpdate: the fixed step).
    float deltaTime() const { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    // Frames completed before the current one (inside a frame: its index).
    int64_t frameCount() const { return frameCount_; }
    // The frame that is running or, between frames, the one that just ran.
    int64_t currentFrame() const { return inFrame_ ? frameCount_ : frameCount_ - 1; }
    // Game time accumulated by fixed steps.
    double fixedTime() const { return fixedTime_; }

private:
    friend class Engine;
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    int64_t frameCount_ = 0;
    double fixedTime_ = 0.0;
    bool inFixed_ = false;
    bool inFrame_ = false;
};

}  // namespace tb
