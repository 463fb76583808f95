// A small world for the player subsystem's tests: one engine with physics,
// tweens, the interface (fed by an input layer the test injects into),
// the silent sound device and the animation controllers, and a scene with
// the event bus, the audio manager, a floor and whatever the test builds.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventDispatcher.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiSystem.h"
#include "ui/AudioManager.h"

namespace test {

struct PlayerWorld {
    static constexpr double kFrame = 1.0 / 60.0;

    tb::MemoryStore store;
    tb::FakeClock clock;
    tb::Input input;
    tb::AnimationLibrary animations;
    std::unique_ptr<tb::AudioDevice> audio;
    std::unique_ptr<tb::Engine> engine;
    std::unique_ptr<tb::TweenManager> tweens;
    std::unique_ptr<tb::PhysicsSystem> physics;
    std::unique_ptr<tb::UiSystem> ui;

    // `build` adds the test's objects after the bus, the audio manager and
    // the floor (a 40 m slab whose top is y = 0).
    explicit PlayerWorld(std::function<void(tb::Scene&)> build) {
        std::vector<std::string> errors;
        animations.LoadFolder(std::filesystem::path(TILLBROOK_ASSET_DIR) / "anim", errors);
        EXPECT_TRUE(errors.empty());
        audio = std::make_unique<tb::AudioDevice>(tb::AudioDeviceOptions{.headless = true});
        engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 42});
        tweens = std::make_unique<tb::TweenManager>(*engine);
        physics = std::make_unique<tb::PhysicsSystem>(*engine);
        ui = std::make_unique<tb::UiSystem>(*engine, &input);
        engine->SetService<tb::AudioDevice>(audio.get());
        engine->SetService<tb::AnimationLibrary>(&animations);
        engine->scenes().RegisterScene(0, "Test", [build](tb::Scene& s) {
            s.CreateObject("Singleton - EventDispatcher").AddComponent<Observer::EventDispatcher>();
            s.CreateObject("AudioManager").AddComponent<AudioManager>();
            auto& floor = s.CreateObject("Floor").AddComponent<tb::BoxCollider>();
            floor.center = {0.0f, -0.5f, 0.0f};
            floor.size = {40.0f, 1.0f, 40.0f};
            if (build) build(s);
        });
        engine->scenes().LoadScene(0);
    }
    ~PlayerWorld() {
        engine->scenes().UnloadAll();
        ui.reset();
        physics.reset();
        tweens.reset();
        engine.reset();
    }

    // One frame: the input layer's new frame, the test's injections, the step.
    void Frames(int n, const std::function<void()>& inject = {}) {
        for (int i = 0; i < n; ++i) {
            input.BeginFrame();
            if (inject) inject();
            engine->Step(kFrame);
        }
    }
    void Seconds(double seconds) { Frames(int(seconds * 60.0 + 0.5)); }
    void Hold(float x, float y) {
        input.InjectAxis(tb::Axis::Horizontal, x);
        input.InjectAxis(tb::Axis::Vertical, y);
    }
    void Release() {
        input.ClearInjectedAxis(tb::Axis::Horizontal);
        input.ClearInjectedAxis(tb::Axis::Vertical);
    }
    // The key goes down in the next frame and up in the one after.
    void PressKey(tb::Key key) {
        Frames(1, [&] { input.InjectKeyDown(key); });
        Frames(1, [&] { input.InjectKeyUp(key); });
    }
    double Now() const { return engine->time().time(); }
};

}  // namespace test
