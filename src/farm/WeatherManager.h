// Rain, the first timed boost: while it rains every facility countdown falls
// three seconds a tick, the rain effect falls around the camera with its own
// sound, and the whole view turns to rain: a grey-blue sky and fog, a dim
// sun and a brighter, cooler ambient that softens the shadows. Everything
// the rain changed is given back when it ends or when the farm is left in
// the rain. One manager per farm scene; `instance` points to it
// while it lives. The seconds left are saved on every tick ("RainyTime"), so
// a rain survives a restart. While it lives the manager is also the engine's
// RainSound service, through which the settings switch the rain's sound.
#pragma once
#include <functional>
#include <optional>

#include "platform/render/RenderTypes.h"

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"
#include "ui/RainSound.h"

class RainFx;

class WeatherManager : public tb::Component, public RainSound {
    TB_COMPONENT(WeatherManager)
public:
    static inline WeatherManager* instance = nullptr;
    static constexpr float TIME_RAIN = 90.0f;
    // Sun intensity while it rains and otherwise.
    static constexpr float kLightRain = 0.55f;
    static constexpr float kLightClear = 1.0f;
    // The view while it rains, made from the clear view it replaces.
    static tb::Environment RainLook(const tb::Environment& clear);
    // Seconds after the manager first runs before a saved rain resumes.
    static constexpr double kStartCheckDelay = 2.0;

    bool isRaining = false;  // read by every facility countdown on each tick
    float time = 0.0f;       // seconds of rain left
    float timeMax = 0.0f;    // length of the current rain
    float startTime = 0.0f;  // the length the next rain uses
    tb::Subscription CountDownTime;     // the one-second tick of the running rain
    tb::Handle<tb::GameObject> perRain;  // template of the rain effect (a RainFx), taken from the pool
    tb::Handle<tb::GameObject> rainEffect;  // the rain effect in use; empty before the first rain

    // Starts a rain of `time` seconds (90 when `time` <= 0); ignored while it rains.
    void StartRain(float time);
    // Called by the settings when sound is switched on or off; nothing before the first rain.
    void StartRainSound() override;
    void StopRainSound() override;

    // The scene light's intensity as the weather set it (the sun of the
    // scene view; kept here too so a game with no picture reads the same).
    float pointLight() const { return lightIntensity_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CheckRainStatus();
    void RainyDay();
    void StartCountDownTime(float length, std::function<void()> complete);
    void CompleteRain();
    // Puts the rain's look on the view (keeping the clear one) or gives the
    // clear one back.
    void SetRainLook(bool rain);
    RainFx* Effect() const;

    float lightIntensity_ = kLightClear;
    std::optional<tb::Environment> clearLook_;  // the view as it was before the rain
};
