/*
 * Drives a farm object's countdown and stores its values by place. StartCountDownTime keeps the
 * callbacks inside a repeating tick, and Tick lowers `time`, reports it and finally stops itself.
 * The save and load methods share FollowPositionKey, so a value is found again only while the
 * object stands at the same X and Z.
 */
#include "farm/BaseFarm.h"

#include <cmath>

#include "core/PlayerPrefSave.h"
#include "farm/WeatherManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

// The subscription is left out on purpose: the numbers are copied, but the tick stays with the
// source.
BaseFarm::BaseFarm(const BaseFarm& other) : Component(other), time(other.time), timeMax(other.timeMax) {}

void BaseFarm::StartCountDownTime(float _timeMax, std::function<void()> _complete,
                                  std::function<void()> _startCountdown, std::function<void()> _actionReduce) {
    // Runs before `time` and `timeMax` are set, so it still sees the old values.
    if (_startCountdown) _startCountdown();
    time = timeMax = _timeMax;
    CountDownTime.Dispose();
    CountDownTime = engine().scheduler().Interval(
        *this, tb::Until::Destroyed, 1.0,
        [this, complete = std::move(_complete), reduce = std::move(_actionReduce)] { Tick(complete, reduce); });
}

void BaseFarm::Tick(const std::function<void()>& complete, const std::function<void()>& actionReduce) {
    const bool raining = WeatherManager::instance && WeatherManager::instance->isRaining;
    // In steady rain 10 s goes 7, 4, 1, -2 and ends on the fourth tick.
    time -= raining ? kStepRain : kStep;
    if (actionReduce) actionReduce();
    if (time <= 0.0f) {
        time = 0.0f;
        // Stopped before `complete` runs, so a countdown started from inside it is not disposed
        // here.
        CountDownTime.Dispose();
        if (complete) complete();
    }
}

namespace {

// World positions come through parent rotations with float noise
// (-0.5000004 for a layout's -0.5); keys use the millimetre, so a facility
// keeps its key however its parents' transforms are computed.
float KeyCoordinate(float v) { return std::round(v * 1000.0f) / 1000.0f; }

}  // namespace

// Height is not part of the key, so objects stacked at one X and Z would share their saves.
std::string BaseFarm::FollowPositionKey(std::string_view key) const {
    const glm::vec3 p = transform().position();
    return PositionKey(key, KeyCoordinate(p.x), KeyCoordinate(p.z));
}

void BaseFarm::SaveFollowPosition(std::string_view key, int value) {
    PlayerPrefSave::SetInt(FollowPositionKey(key), value);
}

void BaseFarm::SaveFollowPosition(std::string_view key, float value) {
    PlayerPrefSave::SetFloat(FollowPositionKey(key), value);
}

void BaseFarm::SaveFollowPosition(std::string_view key, std::string_view value) {
    PlayerPrefSave::SetString(FollowPositionKey(key), value);
}

int BaseFarm::GetValueIntFollowPosition(std::string_view key, int defaultValue) const {
    return PlayerPrefSave::GetInt(FollowPositionKey(key), defaultValue);
}

float BaseFarm::GetValueFloatFollowPosition(std::string_view key, float defaultValue) const {
    return PlayerPrefSave::GetFloat(FollowPositionKey(key), defaultValue);
}

std::string BaseFarm::GetValueStringFollowPosition(std::string_view key, std::string_view defaultValue) const {
    return PlayerPrefSave::GetString(FollowPositionKey(key), defaultValue);
}
