// The two boost managers: what they post and save each tick, how a saved
// boost resumes two seconds after start-up, that their own countdowns are
// not sped up by rain, and the rain's visible side (the pooled rain effect,
// the dimmed sun, the drawn drops) and its sound.
#include "FarmWorld.h"
#include "core/PlayerPrefSave.h"
#include "farm/AutoHarvestManager.h"
#include "farm/FarmPrefabs.h"
#include "farm/GrowthTimer.h"
#include "farm/RainFx.h"
#include "farm/WeatherManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/view/RainView.h"
#include "ui/RainSound.h"

using Observer::EventID;
using farmtest::FloatRecorder;

namespace {

struct BoostManagerTest : ::testing::Test {
    std::unique_ptr<farmtest::FarmWorld> world;
    std::unique_ptr<FloatRecorder<EventID::OnRainTimeChanged>> rainPosts;
    std::unique_ptr<FloatRecorder<EventID::OnAutoHarvestTimeChanged>> autoPosts;

    void Make(bool withView = false) {
        rainPosts.reset();
        autoPosts.reset();
        world.reset();
        world = std::make_unique<farmtest::FarmWorld>(
            [](tb::Scene& s) {
                // The managers as the farm's layout builds them.
                tb::GameObject& w = s.CreateObject("WeatherManager");
                BuildWeatherManager(w);
                s.CreateObject("AutoHarvestManager").AddComponent<AutoHarvestManager>();
            },
            withView);
        rainPosts = std::make_unique<FloatRecorder<EventID::OnRainTimeChanged>>(*world->engine);
        autoPosts = std::make_unique<FloatRecorder<EventID::OnAutoHarvestTimeChanged>>(*world->engine);
    }
    void TearDown() override {
        rainPosts.reset();
        autoPosts.reset();
        world.reset();
    }
    static void BuildWeatherManager(tb::GameObject& at);
    tb::KeyValueStore& Kv() { return world->store; }
    WeatherManager& Weather() { return *WeatherManager::instance; }
    AutoHarvestManager& Auto() { return *AutoHarvestManager::instance; }
    RainFx* Effect() {
        tb::GameObject* fx = Weather().rainEffect.Get();
        return fx ? fx->GetComponent<RainFx>() : nullptr;
    }
};

// The same object tree as the "weather_manager" prefab, without a layout file.
void BoostManagerTest::BuildWeatherManager(tb::GameObject& at) {
    auto& weather = at.AddComponent<WeatherManager>();
    tb::GameObject& rain = at.CreateChild("RainEffect");
    rain.SetActive(false);
    rain.AddComponent<tb::RainView>().settings.dropCount = 200;
    rain.AddComponent<RainFx>();
    weather.perRain = &rain;
}

// Rain reads at a glance: a darker grey-blue sky and fog closing in, a dim
// sun, and more ambient against it (softer shadows).
void ExpectRainLook(const tb::Environment& clear, const tb::Environment& rain) {
    EXPECT_FLOAT_EQ(rain.sun.intensity, WeatherManager::kLightRain);
    EXPECT_LT(rain.sun.intensity, 0.7f);
    const glm::vec3 sky(rain.clearColor);
    EXPECT_LT(sky.r + sky.g + sky.b, glm::vec3(clear.clearColor).r + clear.clearColor.g + clear.clearColor.b);
    EXPECT_GE(sky.b, sky.r) << "grey-blue, not brown";
    EXPECT_LT(sky.b - sky.r, 0.25f) << "grey, not the clear sky's blue";
    EXPECT_TRUE(rain.fog.enabled);
    EXPECT_EQ(rain.fog.color, sky);
    EXPECT_LT(rain.fog.end, clear.fog.enabled ? clear.fog.end : 1e9f);
    // The shadowed side gets ambient only: its share of the light rises.
    const float clearShare = clear.ambient.intensity / (clear.ambient.intensity + clear.sun.intensity);
    const float rainShare = rain.ambient.intensity / (rain.ambient.intensity + rain.sun.intensity);
    EXPECT_GT(rainShare, clearShare + 0.15f);
    EXPECT_EQ(rain.sun.direction, clear.sun.direction) << "the sun keeps its place";
}

void ExpectSameLook(const tb::Environment& a, const tb::Environment& b) {
    EXPECT_EQ(a.clearColor, b.clearColor);
    EXPECT_EQ(a.fog.enabled, b.fog.enabled);
    EXPECT_EQ(a.fog.color, b.fog.color);
    EXPECT_FLOAT_EQ(a.fog.start, b.fog.start);
    EXPECT_FLOAT_EQ(a.fog.end, b.fog.end);
    EXPECT_FLOAT_EQ(a.sun.intensity, b.sun.intensity);
    EXPECT_EQ(a.sun.color, b.sun.color);
    EXPECT_EQ(a.ambient.sky, b.ambient.sky);
    EXPECT_FLOAT_EQ(a.ambient.intensity, b.ambient.intensity);
}

TEST_F(BoostManagerTest, RainPostsItsLengthAtOnceThenEverySecondAndEndsAfterNinetyTicks) {
    Make(true);
    world->Seconds(2.5);
    ASSERT_NE(WeatherManager::instance, nullptr);
    rainPosts->posts.clear();

    const tb::Environment clear = world->view->environment();
    Weather().StartRain(0.0f);
    EXPECT_EQ(rainPosts->Values(), std::vector<float>{90.0f}) << "the badge reads 90s at once";
    EXPECT_TRUE(Weather().isRaining);
    EXPECT_FLOAT_EQ(Weather().pointLight(), WeatherManager::kLightRain);
    ExpectRainLook(clear, world->view->environment());
    ASSERT_NE(Effect(), nullptr);
    EXPECT_TRUE(Effect()->gameObject().activeInHierarchy());
    EXPECT_EQ(Effect()->gameObject().parent(), &Weather().gameObject());
    EXPECT_TRUE(Effect()->IsRaining());

    // A second start while it rains changes nothing.
    Weather().StartRain(20.0f);
    EXPECT_EQ(rainPosts->posts.size(), 1u);

    world->Seconds(1.0);
    EXPECT_EQ(rainPosts->Values(), (std::vector<float>{90.0f, 89.0f}));
    EXPECT_FLOAT_EQ(PlayerPrefSave::RainyTime(), 89.0f);
    // The drops are drawn while it rains (the scene has nothing else to draw).
    EXPECT_GT(world->renderer->Stats().triangles, 0);

    world->Seconds(89.0);
    ASSERT_EQ(rainPosts->posts.size(), 92u) << "90, the 89 ticks down to 1, the last tick's 0, then the end's 0";
    EXPECT_EQ(rainPosts->posts[90].value, 0.0f);
    EXPECT_EQ(rainPosts->posts[91].value, 0.0f);
    EXPECT_FALSE(Weather().isRaining);
    EXPECT_FLOAT_EQ(PlayerPrefSave::RainyTime(), 0.0f);
    ExpectSameLook(world->view->environment(), clear);
    EXPECT_FALSE(Effect()->gameObject().activeSelf()) << "back in the pool";
    world->Frames(2);
    EXPECT_EQ(world->renderer->Stats().triangles, 0);

    // The next rain takes the same pooled effect again.
    tb::GameObject* first = Weather().rainEffect.Get();
    Weather().StartRain(5.0f);
    EXPECT_EQ(Weather().rainEffect.Get(), first);
    EXPECT_TRUE(first->activeSelf());
}

// The sun belongs to the view, which outlives the farm: a farm left in the
// rain (for the decoration room) must not leave the next scene dimmed.
TEST_F(BoostManagerTest, LeavingTheFarmInTheRainGivesTheViewItsSunBack) {
    Make(true);
    world->Seconds(2.5);
    const tb::Environment clear = world->view->environment();
    Weather().StartRain(0.0f);
    ExpectRainLook(clear, world->view->environment());
    world->engine->scenes().Destroy(Weather().gameObject());
    world->Frames(1);
    EXPECT_EQ(WeatherManager::instance, nullptr);
    ExpectSameLook(world->view->environment(), clear);
}

// A growing field's pill tells that rain speeds it up: a rain-drop badge
// and a rain-blue bar while it rains, the normal pill again after; a pill
// that comes into view during the rain shows the badge at once.
TEST_F(BoostManagerTest, GrowthPillsShowTheRainWhileItRains) {
    Make(true);
    world->Seconds(2.5);
    tb::Scene& farm = *world->engine->scenes().GetActiveScene();
    auto& canvas = farm.CreateObject("CanvasFarm").AddComponent<tb::Canvas>();
    tb::GameObject& field = farm.CreateObject("Field");
    GrowthTimer& pill = GrowthTimer::Create(canvas, field, "wheat", 0);
    pill.gameObject().SetActive(true);
    const glm::vec4 clearFill = pill.fill->color;
    world->Frames(1);
    EXPECT_FALSE(pill.rainBadge->activeSelf());

    Weather().StartRain(3.0f);
    world->Frames(1);
    EXPECT_TRUE(pill.rainBadge->activeSelf());
    EXPECT_NE(pill.fill->color, clearFill);
    EXPECT_GT(pill.fill->color.b, pill.fill->color.g) << "a rain-blue bar";

    pill.gameObject().SetActive(false);
    pill.gameObject().SetActive(true);
    EXPECT_TRUE(pill.rainBadge->activeSelf());

    world->Seconds(3.5);
    ASSERT_FALSE(Weather().isRaining);
    world->Frames(1);
    EXPECT_FALSE(pill.rainBadge->activeSelf());
    EXPECT_EQ(pill.fill->color, clearFill);
}

TEST_F(BoostManagerTest, ASavedBoostResumesTwoSecondsAfterStartUpForWhatWasLeft) {
    Make();
    Kv().SetFloat("RainyTime", 30.0f);
    Kv().SetFloat("AutoHarvestTime", 12.0f);
    world->ReloadFarm();
    const double start = world->Now();
    world->Seconds(1.9);
    EXPECT_FALSE(Weather().isRaining);
    EXPECT_FALSE(Auto().isAuto);
    world->Seconds(0.2);
    EXPECT_TRUE(Weather().isRaining);
    EXPECT_TRUE(Auto().isAuto);
    ASSERT_FALSE(rainPosts->posts.empty());
    EXPECT_EQ(rainPosts->posts.front().value, 30.0f);
    EXPECT_NEAR(rainPosts->posts.front().at - start, 2.0, 0.05);
    EXPECT_EQ(autoPosts->posts.front().value, 12.0f);

    world->Seconds(29.5);
    EXPECT_TRUE(Weather().isRaining);
    world->Seconds(1.0);
    EXPECT_FALSE(Weather().isRaining);
    EXPECT_NEAR(rainPosts->posts.back().at - start, 32.0, 0.05);
}

TEST_F(BoostManagerTest, NothingSavedPostsZeroOnceAndStartsNothing) {
    Make();
    Kv().SetFloat("RainyTime", 0.0f);
    Kv().SetFloat("AutoHarvestTime", -3.0f);
    world->ReloadFarm();
    world->Seconds(10.0);
    EXPECT_EQ(rainPosts->Values(), std::vector<float>{0.0f});
    EXPECT_EQ(autoPosts->Values(), std::vector<float>{0.0f});
    EXPECT_FALSE(Weather().isRaining);
    EXPECT_FALSE(Auto().isAuto);
    EXPECT_FALSE(Weather().rainEffect) << "no effect taken before the first rain";
    // The sound switches do nothing before the first rain.
    RainSound* sound = world->engine->GetService<RainSound>();
    ASSERT_EQ(sound, static_cast<RainSound*>(&Weather()));
    sound->StartRainSound();
    sound->StopRainSound();
}

TEST_F(BoostManagerTest, TheBoostCountdownsFallByOneATickEvenInRain) {
    Make();
    world->Seconds(2.5);
    Weather().StartRain(100.0f);
    Auto().StartAutoHarvest(0.0f);
    EXPECT_EQ(autoPosts->Values().back(), 90.0f);
    Auto().StartAutoHarvest(5.0f);
    EXPECT_FLOAT_EQ(Auto().timeMax, 90.0f) << "ignored while it runs";
    world->Seconds(10.0);
    EXPECT_FLOAT_EQ(Auto().time, 80.0f);
    EXPECT_FLOAT_EQ(Weather().time, 90.0f);
    EXPECT_FLOAT_EQ(PlayerPrefSave::AutoHarvestTime(), 80.0f);
    world->Seconds(80.0);
    EXPECT_FALSE(Auto().isAuto);
    EXPECT_EQ(autoPosts->Values().back(), 0.0f);
    EXPECT_FLOAT_EQ(PlayerPrefSave::AutoHarvestTime(), 0.0f);
    EXPECT_EQ(Auto().startTime, 0.0f);
}

TEST_F(BoostManagerTest, TheRainSoundPlaysWithTheRainAndFollowsTheSoundSwitch) {
    Make();
    world->Seconds(2.5);
    Weather().StartRain(10.0f);
    ASSERT_NE(Effect(), nullptr);
    EXPECT_TRUE(Effect()->IsSoundPlaying());

    RainSound* sound = world->engine->GetService<RainSound>();
    ASSERT_NE(sound, nullptr);
    sound->StopRainSound();
    EXPECT_FALSE(Effect()->IsSoundPlaying());
    sound->StartRainSound();
    EXPECT_TRUE(Effect()->IsSoundPlaying());

    // The sound setting off: a new rain falls silently.
    world->Seconds(10.0);
    EXPECT_FALSE(Effect()->IsSoundPlaying()) << "stops with the rain";
    PlayerPrefSave::SetSound(0.0f);
    Weather().StartRain(10.0f);
    EXPECT_TRUE(Effect()->IsRaining());
    EXPECT_FALSE(Effect()->IsSoundPlaying());
    sound->StartRainSound();
    EXPECT_FALSE(Effect()->IsSoundPlaying());

    // The manager gone: the service is cleared.
    world->UnloadFarm();
    EXPECT_EQ(world->engine->GetService<RainSound>(), nullptr);
    EXPECT_EQ(WeatherManager::instance, nullptr);
    EXPECT_EQ(AutoHarvestManager::instance, nullptr);
}

}  // namespace
