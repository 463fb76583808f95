// Renderer cost per frame, offscreen on whatever GL the machine has
// (llvmpipe here): the sample farm corner (2 or 6 crop rows: about 4,300
// or 5,800 triangles in view), and a frame of UI only. The shipped farm from the
// follow camera is render_farm_bench. "Submit" is the CPU work of building and issuing the frame;
// "Frame" also waits for the GL to finish drawing it; "Record" is the
// renderer's own CPU work alone (null back end: recording, grouping, stats).
// TB_BENCH_MSAA and TB_BENCH_SHADOW override the renderer's own choice of
// sample count and shadow-map size, to compare settings.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "platform/base/Paths.h"
#include "platform/render/DemoScene.h"  // tests/platform/render
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace {

struct Context {
    tb::Window window;
    std::unique_ptr<tb::Renderer> renderer;
    test::DemoScene scene;
    bool ok = false;

    Context() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        tb::WindowConfig config;
        config.mode = tb::WindowMode::Offscreen;
        config.vsync = false;
        std::string error;
        if (!window.Open(config, error)) return;
        tb::RendererSettings settings;
        if (const char* sm = std::getenv("TB_BENCH_SHADOW")) settings.shadowMapSize = std::atoi(sm);
        if (const char* ms = std::getenv("TB_BENCH_MSAA")) settings.msaaSamples = std::atoi(ms);
        renderer = std::make_unique<tb::Renderer>(tb::RendererBackend::OpenGL, settings);
        if (!renderer->Initialize(error)) return;
        std::vector<std::string> errors;
        renderer->LoadModels(tb::Paths::AssetDir() / "models", errors);
        scene.Build(*renderer);
        ok = true;
    }
};

Context& Shared() {
    static Context c;
    return c;
}

void DrawUi(tb::UiBatch& ui) {
    for (int i = 0; i < 40; ++i) {
        float y = 20.0f + (i % 20) * 46.0f;
        float x = i < 20 ? 20.0f : 280.0f;
        ui.Box({{x, y, 240, 40}, tb::ColorFromHex(0xfbf7ef, 0.95f), 14.0f, 2.0f, tb::ColorFromHex(0xd49a24)});
        ui.Box({{x + 6, y + 6, 28, 28}, tb::ColorFromHex(0xf5c242), 14.0f});
        ui.Rect({x + 44, y + 14, 150, 12}, tb::ColorFromHex(0x7fb54a));
    }
}

void Scene(benchmark::State& state, bool finish) {
    Context& c = Shared();
    if (!c.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const int w = c.window.DrawableWidth(), h = c.window.DrawableHeight();
    const tb::Camera cam = test::DemoScene::MakeCamera(w, h);
    const tb::Environment env = test::DemoScene::MakeEnvironment();
    const int rows = static_cast<int>(state.range(0));
    int triangles = 0, calls = 0;
    for (auto _ : state) {
        c.renderer->BeginFrame(w, h, cam, env);
        c.scene.Submit(*c.renderer, rows, 0.0f);
        DrawUi(c.renderer->Ui());
        const tb::RenderStats& s = c.renderer->EndFrame();
        triangles = s.triangles;
        calls = s.drawCalls;
        if (finish) glFinish();
        c.window.SwapBuffers();
    }
    state.counters["triangles"] = triangles;
    state.counters["drawCalls"] = calls;
}

void BM_SceneSubmit(benchmark::State& state) { Scene(state, false); }
void BM_SceneFrame(benchmark::State& state) { Scene(state, true); }
BENCHMARK(BM_SceneSubmit)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrame)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneRecordNull(benchmark::State& state) {
    tb::Renderer r(tb::RendererBackend::Null);
    std::string error;
    r.Initialize(error);
    std::vector<std::string> errors;
    r.LoadModels(tb::Paths::AssetDir() / "models", errors);
    test::DemoScene scene;
    scene.Build(r);
    const tb::Camera cam = test::DemoScene::MakeCamera(540, 960);
    const tb::Environment env = test::DemoScene::MakeEnvironment();
    for (auto _ : state) {
        r.BeginFrame(540, 960, cam, env);
        scene.Submit(r, static_cast<int>(state.range(0)), 0.0f);
        DrawUi(r.Ui());
        benchmark::DoNotOptimize(r.EndFrame());
    }
    state.counters["triangles"] = r.Stats().triangles;
}
BENCHMARK(BM_SceneRecordNull)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_UiOnlyFrame(benchmark::State& state) {
    Context& c = Shared();
    if (!c.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    const int w = c.window.DrawableWidth(), h = c.window.DrawableHeight();
    tb::Environment env;
    for (auto _ : state) {
        c.renderer->BeginFrame(w, h, tb::Camera{}, env);
        DrawUi(c.renderer->Ui());
        c.renderer->EndFrame();
        glFinish();
        c.window.SwapBuffers();
    }
    state.counters["uiQuads"] = c.renderer->Stats().uiQuads;
}
BENCHMARK(BM_UiOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
