// The base of every timed farm object (crop fields and their tiles, fruit
// trees, animal pens, machines): one countdown of whole seconds driven by a
// one-second tick, and saved values keyed by the object's map position so
// that many copies of one facility keep separate saves.
//
// The countdown belongs to its object: the tick dies with the component
// (a scene unload stops it without running the completion) and keeps
// running while the object is merely inactive. Each tick takes 3 seconds
// while it rains, else 1. Writing `time` = 1 ends the countdown at the next
// tick (instant watering, video skips).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/time/Scheduler.h"

class BaseFarm : public tb::Component {
public:
    // Seconds a tick takes off, in fine weather and in rain.
    static constexpr float kStep = 1.0f;
    static constexpr float kStepRain = 3.0f;

    BaseFarm() = default;
    // A copy takes no running countdown with it.
    BaseFarm(const BaseFarm& other);

    float time = 0.0f;     // seconds left; may dip below 0 within a tick; 0 when done
    float timeMax = 0.0f;  // length of the countdown last started
    tb::Subscription CountDownTime;  // the running tick; disposing it stops the countdown

    // Starts a countdown of `_timeMax` seconds: `_startCountdown` runs at
    // once, `_actionReduce` after every tick (it sees the new `time`),
    // `_complete` once when `time` reaches 0. Start one only when none runs.
    void StartCountDownTime(float _timeMax, std::function<void()> _complete,
                            std::function<void()> _startCountdown = {}, std::function<void()> _actionReduce = {});
    bool IsCountingDown() const { return !CountDownTime.IsDisposed(); }

    // Saved values under key + X + Z of this object's world position, read
    // at the moment of the call and rounded to the millimetre. Only int, float and text values are saved;
    // any other kind does not compile.
    std::string FollowPositionKey(std::string_view key) const;
    void SaveFollowPosition(std::string_view key, int value);
    void SaveFollowPosition(std::string_view key, float value);
    void SaveFollowPosition(std::string_view key, std::string_view value);
    void SaveFollowPosition(std::string_view key, const std::string& value) {
        SaveFollowPosition(key, std::string_view(value));
    }
    void SaveFollowPosition(std::string_view key, const char* value) { SaveFollowPosition(key, std::string_view(value)); }
    template <typename T>
    void SaveFollowPosition(std::string_view key, T value) = delete;
    int GetValueIntFollowPosition(std::string_view key, int defaultValue) const;
    float GetValueFloatFollowPosition(std::string_view key, float defaultValue) const;
    std::string GetValueStringFollowPosition(std::string_view key, std::string_view defaultValue) const;

private:
    void Tick(const std::function<void()>& complete, const std::function<void()>& actionReduce);
};
