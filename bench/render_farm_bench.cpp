// The shipped farm as the player sees it: the whole game built offscreen
// on whatever GL the machine has (llvmpipe here), the follow camera settled
// behind the avatar, and one frame of the scene view (the world, its
// shadows and the interface) drawn and finished per iteration.
//
// Counters: the median wall time of a frame, the CPU time of the whole
// process per frame (every thread: a software GL draws on all cores), and
// the frame's draw calls and triangles. TB_BENCH_MSAA, TB_BENCH_SHADOW,
// TB_BENCH_TAPS and TB_BENCH_PREPASS (1 or 0) override the renderer's own choice, to compare settings.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/Game.h"
#include "app/Icons.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/base/Paths.h"
#include "platform/clock/FakeClock.h"
#include "platform/render/Renderer.h"
#include "platform/store/MemoryStore.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiServices.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct FarmWorld {
    tb::Window window;
    std::unique_ptr<tb::Renderer> renderer;
    tb::TextSystem text;
    std::unique_ptr<tb::TextSystemUiText> uiText;
    Icons icons;
    std::unique_ptr<tb::UiBatchAdapter> adapter;
    Platform platform;
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<Game> game;
    std::string error;

    FarmWorld() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        tb::WindowConfig config;
        config.mode = tb::WindowMode::Offscreen;
        config.vsync = false;
        if (!window.Open(config, error)) return;
        tb::RendererSettings settings;
        settings.msaaSamples = EnvInt("TB_BENCH_MSAA", -1);
        settings.shadowMapSize = EnvInt("TB_BENCH_SHADOW", 0);
        settings.shadowTaps = EnvInt("TB_BENCH_TAPS", 0);
        settings.depthPrepass = EnvInt("TB_BENCH_PREPASS", -1);
        renderer = std::make_unique<tb::Renderer>(tb::RendererBackend::OpenGL, settings);
        if (!renderer->Initialize(error)) return;
        std::vector<std::string> errors;
        renderer->LoadModels(tb::Paths::AssetDir() / "models", errors);
        if (!errors.empty()) {
            error = errors.front();
            return;
        }
        if (!text.AddStandardFonts(error)) return;
        uiText = std::make_unique<tb::TextSystemUiText>(text);
        if (!icons.Load(*renderer, tb::Paths::AssetDir() / "models" / "icons" / "icons.json", error)) return;
        adapter = std::make_unique<tb::UiBatchAdapter>(*renderer);
        platform = Platform{&window, renderer.get(), nullptr, nullptr, &text, uiText.get(), &icons.sprites(),
                            adapter.get(), nullptr};
        if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error)) return;
        game = std::make_unique<Game>(GameOptions{&store, &clock, 11, &catalogue, &platform});
        game->SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
        // No full-screen video over the farm: the network exists once the
        // start scene has run its first frame.
        game->Frames(1);
        if (auto* ads = game->engine().GetService<tb::SimulatedAdNetwork>()) ads->SetPolicy(tb::AdPolicy::Fail);
        // Two seconds: the farm is built and the follow camera has settled.
        game->Frames(120);
        if (game->failed()) {
            error = game->engine().failure();
            game.reset();
        }
    }
    ~FarmWorld() {
        if (game) game->Quit();
        game.reset();
        renderer.reset();
    }
    bool ok() const { return game != nullptr; }
};

FarmWorld& World() {
    static FarmWorld w;
    return w;
}

void BM_FarmFrame(benchmark::State& state) {
    FarmWorld& w = World();
    if (!w.ok()) {
        state.SkipWithError(("no farm to draw: " + w.error).c_str());
        return;
    }
    tb::SceneView* view = w.game->view();
    std::vector<double> wall;
    const double cpu0 = CpuSeconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        view->Draw();
        glFinish();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        w.window.SwapBuffers();
    }
    const double cpu = CpuSeconds() - cpu0;
    if (const char* shot = std::getenv("TB_BENCH_SHOT")) {
        view->Draw();
        std::string err;
        w.window.SaveScreenshot(shot, err);
    }
    std::sort(wall.begin(), wall.end());
    const tb::RenderStats& s = w.renderer->Stats();
    state.counters["wallMedianMs"] = wall.empty() ? 0.0 : wall[wall.size() / 2];
    state.counters["cpuMsPerFrame"] = wall.empty() ? 0.0 : cpu * 1000.0 / double(wall.size());
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["shadowTriangles"] = s.shadowTriangles;
    state.counters["culled"] = s.culled;
}
BENCHMARK(BM_FarmFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
