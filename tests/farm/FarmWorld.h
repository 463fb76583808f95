// A small world for the farm's countdown and boost tests: one engine with
// the event bus, the silent sound device and, when asked, a scene view on
// the null renderer (so the sun and the rain's drawing can be checked), and
// a scene holding whatever the test builds. Frames are exactly 1/60 s.
#pragma once
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/EventDispatcher.h"
#include "core/SCR_Pool.h"
#include "platform/audio/AudioDevice.h"
#include "platform/clock/FakeClock.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/view/SceneView.h"

namespace farmtest {

struct FarmWorld {
    static constexpr double kFrame = 1.0 / 60.0;

    tb::MemoryStore store;
    tb::FakeClock clock;
    std::unique_ptr<tb::AudioDevice> audio;
    std::unique_ptr<tb::Renderer> renderer;
    std::unique_ptr<tb::Engine> engine;
    std::unique_ptr<tb::SceneView> view;
    std::function<void(tb::Scene&)> build;

    explicit FarmWorld(std::function<void(tb::Scene&)> builder, bool withView = false) : build(std::move(builder)) {
        audio = std::make_unique<tb::AudioDevice>(tb::AudioDeviceOptions{.headless = true});
        engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 7});
        engine->SetService<tb::AudioDevice>(audio.get());
        if (withView) {
            renderer = std::make_unique<tb::Renderer>(tb::RendererBackend::Null);
            view = std::make_unique<tb::SceneView>(*engine, *renderer);
        }
        engine->scenes().RegisterScene(0, "Start", [](tb::Scene& s) {
            s.CreateObject("Singleton - EventDispatcher").AddComponent<Observer::EventDispatcher>();
        });
        engine->scenes().RegisterScene(1, "Farm", [this](tb::Scene& s) {
            SCR_Pool::Flush();
            if (build) build(s);
        });
        engine->scenes().LoadScene(0);
        LoadFarm();
    }
    ~FarmWorld() {
        engine->scenes().UnloadAll();
        view.reset();
        engine.reset();
    }

    void LoadFarm() {
        engine->scenes().LoadScene(1);
        engine->scenes().SetActiveScene(1);
        Frames(1);
    }
    // Drops the farm scene (its objects are destroyed at the end of the frame).
    void UnloadFarm() {
        engine->scenes().UnloadSceneAsync(1);
        Frames(1);
    }
    // The farm scene again, built anew on the same store (a restart).
    void ReloadFarm() {
        UnloadFarm();
        LoadFarm();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kFrame);
    }
    void Seconds(double seconds) { Frames(int(seconds * 60.0 + 0.5)); }
    double Now() const { return engine->time().time(); }
};

// Records every post of one float event, with the game time it came at.
template <Observer::EventID id>
struct FloatRecorder {
    struct Post {
        float value;
        double at;
    };
    std::vector<Post> posts;
    const tb::Engine* engine;
    explicit FloatRecorder(const tb::Engine& e) : engine(&e) {
        Observer::EventDispatcher::Instance().RegisterListener<id>(this, &FloatRecorder::On);
    }
    ~FloatRecorder() { Observer::EventDispatcherExtension::RemoveListener<id>(this, &FloatRecorder::On); }
    void On(float v) { posts.push_back({v, engine->time().time()}); }
    std::vector<float> Values() const {
        std::vector<float> out;
        for (const Post& p : posts) out.push_back(p.value);
        return out;
    }
};

}  // namespace farmtest
