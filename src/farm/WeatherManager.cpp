/*
 * Carries one rain from start to finish. Start schedules CheckRainStatus, which resumes a saved
 * rain through StartRain; that prepares the effect and passes through RainyDay to the countdown,
 * whose ticks announce and save the time left until CompleteRain undoes it all. isRaining guards
 * against a second start, startTime hands the length from one step to the next, and clearLook_
 * holds the view to give back.
 */
#include "farm/WeatherManager.h"

#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "farm/BoostCountdown.h"
#include "farm/RainFx.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"
#include "platform/view/SceneView.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {
// The parts of the view the weather owns; the rest (the sun's direction, the
// shadow's centre) stays with whoever set it.
void CopyWeather(const tb::Environment& from, tb::Environment& to) {
    to.clearColor = from.clearColor;
    to.fog = from.fog;
    to.sun.intensity = from.sun.intensity;
    to.sun.color = from.sun.color;
    to.ambient = from.ambient;
}
}  // namespace

void WeatherManager::Awake() {
    // A manager that fails the claim stops here and does not register as the RainSound service.
    if (!tb::ClaimInstance(instance, *this)) return;
    engine().SetService<RainSound>(this);
}

// Leaving during rain restores the look but does not run CompleteRain, so the saved seconds stay
// and CheckRainStatus can resume the rain later.
void WeatherManager::OnDestroy() {
    if (!tb::ReleaseInstance(instance, *this)) return;
    // The sun belongs to the whole view: leaving the farm in the rain must
    // not leave the next scene in the dimmed light.
    if (isRaining) SetRainLook(false);
    // The service is cleared only if it still points here, so one registered by another object is
    // left alone.
    if (engine().GetService<RainSound>() == static_cast<RainSound*>(this)) engine().SetService<RainSound>(nullptr);
}

void WeatherManager::Start() {
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kStartCheckDelay, [this] { CheckRainStatus(); });
}

void WeatherManager::CheckRainStatus() {
    // A saved 40 starts a rain of 40 seconds, not the full 90; zero only tells listeners that no
    // rain is running.
    startTime = PlayerPrefSave::RainyTime();
    if (startTime > 0.0f) {
        StartRain(startTime);
    } else {
        EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(0.0f);
    }
}

void WeatherManager::StartRain(float t) {
    if (isRaining) return;
    if (tb::GameObject* templ = perRain.Get()) {
        if (tb::GameObject* fx = SCR_Pool::GetFreeObject(*templ)) {
            fx->SetParent(&gameObject(), false);
            fx->transform().SetLocalPosition(glm::vec3(0.0f));
            // Kept so that CompleteRain and the sound switches can find the effect again.
            rainEffect = fx;
            if (RainFx* rain = fx->GetComponent<RainFx>()) rain->StartRain();
            fx->SetActive(true);
        }
    } else {
        tb::Log::Warn("WeatherManager: no rain effect template, it rains unseen");
    }
    const float length = t > 0.0f ? t : TIME_RAIN;
    // Must be set before RainyDay, which takes the countdown's length from this field.
    startTime = length;
    EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(length);
    RainyDay();
}

void WeatherManager::RainyDay() {
    isRaining = true;
    SetRainLook(true);
    StartCountDownTime(startTime, [this] { CompleteRain(); });
}

void WeatherManager::StartCountDownTime(float length, std::function<void()> complete) {
    StartBoostCountdown(
        *this, {time, timeMax, CountDownTime}, length,
        [](float left) {
            EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(left);
            PlayerPrefSave::SetRainyTime(left);
        },
        std::move(complete));
}

void WeatherManager::CompleteRain() {
    isRaining = false;
    // Clearing the saved time keeps the next CheckRainStatus from resuming a rain that has ended.
    PlayerPrefSave::SetRainyTime(0.0f);
    startTime = 0.0f;
    EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(0.0f);
    SetRainLook(false);
    if (tb::GameObject* fx = rainEffect.Get()) {
        if (RainFx* rain = fx->GetComponent<RainFx>()) rain->StopRain();
        fx->SetActive(false);
    }
}

RainFx* WeatherManager::Effect() const {
    tb::GameObject* fx = rainEffect.Get();
    return fx ? fx->GetComponent<RainFx>() : nullptr;
}

void WeatherManager::StartRainSound() {
    if (RainFx* rain = Effect()) rain->StartSound();
}

void WeatherManager::StopRainSound() {
    if (RainFx* rain = Effect()) rain->StopSound();
}

tb::Environment WeatherManager::RainLook(const tb::Environment& clear) {
    tb::Environment rain = clear;
    // Overcast: a low grey-blue sky that the fog melts the far farm into.
    const glm::vec3 sky(0.55f, 0.62f, 0.70f);
    rain.clearColor = glm::vec4(sky, 1.0f);
    rain.fog.enabled = true;
    rain.fog.color = sky;
    // Fog from 20 to 100 becomes 11 to 75; a clear view without fog gets 12 to 50.
    rain.fog.start = clear.fog.enabled ? clear.fog.start * 0.55f : 12.0f;
    rain.fog.end = clear.fog.enabled ? clear.fog.end * 0.75f : 50.0f;
    // Less sun and more of a cool sky light: the scene darkens and the
    // shadows (the sun's share of the light) turn soft.
    rain.sun.intensity = kLightRain;
    rain.sun.color = glm::vec3(0.86f, 0.90f, 0.98f);
    rain.ambient.sky = glm::vec3(0.60f, 0.68f, 0.80f);
    rain.ambient.ground = clear.ambient.ground * 0.9f;
    rain.ambient.intensity = clear.ambient.intensity * 1.25f;
    return rain;
}

void WeatherManager::SetRainLook(bool rain) {
    // Set before the view is looked up, so pointLight() is right even when there is no view.
    lightIntensity_ = rain ? kLightRain : kLightClear;
    tb::SceneView* view = engine().GetService<tb::SceneView>();
    if (!view) return;
    tb::Environment& env = view->environment();
    if (rain) {
        // The clear look is captured only once. Taking it again during rain would store the rain's
        // own look as clear, and a fog start of 20 would go to 11 and then 6.05.
        if (!clearLook_) clearLook_ = env;
        CopyWeather(RainLook(*clearLook_), env);
    } else if (clearLook_) {
        CopyWeather(*clearLook_, env);
        // Emptied so that the next rain captures the view as it is then.
        clearLook_.reset();
    } else {
        env.sun.intensity = kLightClear;
    }
}
