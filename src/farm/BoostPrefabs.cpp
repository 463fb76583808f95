// The two boost managers as layout prefabs: "weather_manager" (the rain,
// with its pooled rain effect template kept switched off under it) and
// "auto_harvest_manager". One of each stands in the farm scene.
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "farm/AutoHarvestManager.h"
#include "farm/FarmPrefabs.h"
#include "farm/RainFx.h"
#include "farm/WeatherManager.h"
#include "platform/scene/GameObject.h"
#include "platform/view/RainView.h"

void BuildWeatherManagerPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& /*context*/) {
    auto& weather = at.AddComponent<WeatherManager>();
    tb::GameObject& rain = layout::AddAnchor(at, "RainEffect", glm::vec3(0.0f), false);
    auto& view = rain.AddComponent<tb::RainView>();
    // Dense, heavy streaks and splashes on the ground, so the boost reads as
    // rain at a glance at phone size from the high follow camera.
    view.settings.dropCount = values.Int("drops", 2000, 50, 5000);
    view.settings.radius = values.Float("radius", view.settings.radius, 2.0f, 100.0f);
    view.settings.streakLength = 1.4f;
    view.settings.streakWidth = 0.065f;
    view.settings.color = {0.86f, 0.91f, 1.0f, 0.8f};
    view.settings.splashSeconds = 0.3f;
    view.settings.splashSize = 0.35f;
    view.settings.splashCount = 600;
    rain.AddComponent<RainFx>();
    weather.perRain = &rain;
}

void BuildAutoHarvestManagerPrefab(tb::GameObject& at, PrefabValues& /*values*/, LayoutContext& /*context*/) {
    at.AddComponent<AutoHarvestManager>();
}
