// Benchmarks of the game core: the event bus and whole headless frames.
#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "core/EventDispatcher.h"
#include "core/data/CatalogueLoader.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"

using Observer::EventDispatcher;
using Observer::EventID;

namespace {

struct Listener {
    float sum = 0;
    void OnExp(float e) { sum += e; }
};

void BM_EventPostToFiveListeners(benchmark::State& state) {
    tb::MemoryStore store;
    tb::FakeClock clock;
    tb::Engine engine(tb::EngineConfig{&store, &clock, 1});
    engine.scenes().RegisterScene(0, "Start", [](tb::Scene&) {});
    engine.scenes().LoadScene(0);
    EventDispatcher& bus = EventDispatcher::Instance();
    Listener listeners[5];
    for (auto& l : listeners) bus.RegisterListener<EventID::OnChangeExp>(&l, &Listener::OnExp);
    for (auto _ : state) bus.PostEvent<EventID::OnChangeExp>(1.0f);
    benchmark::DoNotOptimize(listeners[4].sum);
}
BENCHMARK(BM_EventPostToFiveListeners);

void BM_HeadlessFarmFrame(benchmark::State& state) {
    tb::Log::SetLevel(tb::LogLevel::Warn);
    Catalogue catalogue;
    std::string error;
    if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    tb::MemoryStore store;
    tb::FakeClock clock;
    Game game(GameOptions{&store, &clock, 1, &catalogue});
    game.Seconds(3.0);  // the farm is loaded and active
    for (auto _ : state) game.Frames(1);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFarmFrame);

}  // namespace

BENCHMARK_MAIN();
