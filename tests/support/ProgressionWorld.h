// A small farm for the level-up and mission tests: the services the level-up popup
// and the mission panel talk to (event bus, catalogue, language, sound,
// the money registry, the ad service on a network the test answers), an
// avatar without a body (tests place it by hand), the camera rig, the
// guidance targets of every mission and the farm's canvases as the game
// builds them. The catalogue is the test's own copy, so a test can shape
// the level table and the mission list.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "commerce/UIMission.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/data/CatalogueLoader.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/ui/UiSystem.h"
#include "player/AvatarPrefabs.h"
#include "player/PlayerController.h"
#include "player/UILevelUp.h"
#include "rewards/AdController.h"
#include "rewards/FakeAdNetwork.h"
#include "ui/AudioManager.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"

namespace progression {

// The shipped catalogue, loaded once per test.
inline Catalogue ShippedCatalogue() {
    Catalogue c;
    std::string error;
    EXPECT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", c, error)) << error;
    return c;
}

inline constexpr int kMissionTargets = 9;

struct World {
    static constexpr double kFrame = 1.0 / 60.0;

    // Outlive the engine: scene objects reach them while it tears down.
    tb::FakeClock clock;
    tb::Input input;
    tb::AnimationLibrary animations;
    test::FakeAdNetwork ads;
    std::unique_ptr<tb::AudioDevice> audio;
    std::unique_ptr<tb::Engine> engine;
    std::unique_ptr<tb::TweenManager> tweens;
    std::unique_ptr<tb::UiSystem> ui;

    tb::Handle<tb::GameObject> player, worldArrow;
    std::vector<tb::Handle<tb::GameObject>> targets;  // per mission: what the panel points at
    std::vector<tb::Handle<tb::GameObject>> over;     // per mission: where the world arrow floats (6: none)

    // A new run of the game on `store` (the same store again is the next
    // start); `extra` runs last while the scene is built.
    World(tb::MemoryStore& store, const Catalogue& catalogue, std::function<void(tb::Scene&)> extra = {}) {
        audio = std::make_unique<tb::AudioDevice>(tb::AudioDeviceOptions{.headless = true});
        engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 7});
        tweens = std::make_unique<tb::TweenManager>(*engine);
        ui = std::make_unique<tb::UiSystem>(*engine, &input);
        engine->SetService<tb::AudioDevice>(audio.get());
        engine->SetService<tb::AnimationLibrary>(&animations);
        engine->SetService<tb::AdNetwork>(&ads);
        engine->scenes().RegisterScene(0, "Farm", [this, &catalogue, extra](tb::Scene& s) {
            Build(s, catalogue);
            if (extra) extra(s);
        });
        engine->scenes().LoadScene(0);
        Frames(2);
        // The ad service is up and holds a full-screen video.
        ads.FinishStart(true);
        ads.Fill(tb::AdKind::FullScreen);
    }
    ~World() {
        engine->scenes().UnloadAll();
        ui.reset();
        tweens.reset();
        engine.reset();
    }

    void Build(tb::Scene& s, const Catalogue& catalogue) {
        s.CreateObject("Singleton - EventDispatcher").AddComponent<Observer::EventDispatcher>();
        s.CreateObject("DataManager").AddComponent<DataManager>(catalogue);
        s.CreateObject("LanguageManager").AddComponent<LanguageManager>(catalogue.language);
        s.CreateObject("AudioManager").AddComponent<AudioManager>();
        s.CreateObject("AdController").AddComponent<AdController>();
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<tb::Canvas>().SetMatchWidthOrHeight(0.5f);
        canvas.AddComponent<UIController>();

        auto& farm = s.CreateObject("Farm");
        auto& avatar = farm.CreateChild("Player");
        auto& controller = avatar.AddComponent<PlayerController>();
        player = &avatar;
        auto& arrow = farm.CreateChild("Arrow");
        arrow.SetActive(false);
        worldArrow = &arrow;

        auto& manager = s.CreateObject("GameManager").AddComponent<GameManager>();
        manager.player = &avatar;
        manager.objArrow = &arrow;
        for (int m = 0; m < kMissionTargets; ++m) {
            auto& goal = farm.CreateChild("Target_" + std::to_string(m));
            goal.transform().SetPosition({30.0f, 0.0f, 20.0f + 2.0f * float(m)});
            targets.emplace_back(&goal);
            tb::GameObject* point = nullptr;
            if (m != 6) {  // the order board has no world arrow
                point = &goal.CreateChild("Over");
                point->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
            }
            over.emplace_back(point);
            manager.targetMissionLookat.emplace_back(&goal);
            manager.targetArrowLookat.emplace_back(point);
        }
        BuildCameraRig(s, avatar);
        tb::UiLayoutLoader screens;
        RegisterFarmScreens(screens);
        BuildFarmCanvas(s, screens, &controller);
    }

    void Frames(int n, const std::function<void()>& inject = {}) {
        for (int i = 0; i < n; ++i) {
            input.BeginFrame();
            if (inject) inject();
            engine->Step(kFrame);
        }
    }
    void Seconds(double seconds) { Frames(int(seconds * 60.0 + 0.5)); }
    void PressKey(tb::Key key) {
        Frames(1, [&] { input.InjectKeyDown(key); });
        Frames(1, [&] { input.InjectKeyUp(key); });
    }

    UILevelUp& LevelUp() {
        tb::GameObject* popup = engine->scenes().Find("CanvasFarmPopup")->Find("UILevelUp");
        return *popup->GetComponent<UILevelUp>();
    }
    UIMission& Mission() { return *UIMission::instance; }
    PlayerController& Avatar() { return *player->GetComponent<PlayerController>(); }
    void PlaceAvatar(const glm::vec3& p) { player->transform().SetPosition(p); }
};

// Counts the posts of one event while alive (payload ignored).
template <Observer::EventID id>
struct Posts {
    int count = 0;
    Posts() { Observer::EventDispatcher::Instance().RegisterListener<id>(this, &Posts::On); }
    ~Posts() { Observer::EventDispatcherExtension::RemoveListener<id>(this, &Posts::On); }
    void On() { ++count; }
};

// The camera targets named by ViewCameraFollowName posts while alive.
struct CameraRequests {
    std::vector<std::string> names;
    CameraRequests() {
        Observer::EventDispatcher::Instance().RegisterListener<Observer::EventID::ViewCameraFollowName>(
            this, &CameraRequests::On);
    }
    ~CameraRequests() {
        Observer::EventDispatcherExtension::RemoveListener<Observer::EventID::ViewCameraFollowName>(
            this, &CameraRequests::On);
    }
    void On(const std::string& name) { names.push_back(name); }
};

}  // namespace progression
