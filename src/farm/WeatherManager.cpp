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

void WeatherManager::Awake() {
    if (!tb::ClaimInstance(instance, *this)) return;
    engine().SetService<RainSound>(this);
}

void WeatherManager::OnDestroy() {
    if (!tb::ReleaseInstance(instance, *this)) return;
    // The sun belongs to the whole view: leaving the farm in the rain must
    // not leave the next scene in the dimmed light.
    if (isRaining) SetLight(kLightClear);
    if (engine().GetService<RainSound>() == static_cast<RainSound*>(this)) engine().SetService<RainSound>(nullptr);
}

void WeatherManager::Start() {
    engine().scheduler().Timer(*this, tb::Until::Destroyed, kStartCheckDelay, [this] { CheckRainStatus(); });
}

void WeatherManager::CheckRainStatus() {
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
            rainEffect = fx;
            if (RainFx* rain = fx->GetComponent<RainFx>()) rain->StartRain();
            fx->SetActive(true);
        }
    } else {
        tb::Log::Warn("WeatherManager: no rain effect template, it rains unseen");
    }
    const float length = t > 0.0f ? t : TIME_RAIN;
    startTime = length;
    EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(length);
    RainyDay();
}

void WeatherManager::RainyDay() {
    isRaining = true;
    SetLight(kLightRain);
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
    PlayerPrefSave::SetRainyTime(0.0f);
    startTime = 0.0f;
    EventDispatcher::Instance().PostEvent<EventID::OnRainTimeChanged>(0.0f);
    SetLight(kLightClear);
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

void WeatherManager::SetLight(float intensity) {
    lightIntensity_ = intensity;
    if (tb::SceneView* view = engine().GetService<tb::SceneView>()) view->environment().sun.intensity = intensity;
}
