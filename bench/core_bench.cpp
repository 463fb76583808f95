// Benchmarks of the game core: the event bus (whole headless frames: frame_bench).
#include <benchmark/benchmark.h>

#include "core/EventDispatcher.h"
#include "platform/scene/Engine.h"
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
    // The bus is handed each listener's address, so the array is set up before timing starts and
    // its elements stay in place while events are posted.
    for (auto& l : listeners) bus.RegisterListener<EventID::OnChangeExp>(&l, &Listener::OnExp);
    for (auto _ : state) bus.PostEvent<EventID::OnChangeExp>(1.0f);
    // Reading a sum keeps the handlers' additions observable to the optimiser. It is no count of
    // posts: a float stops growing at 16,777,216 when 1 is added.
    benchmark::DoNotOptimize(listeners[4].sum);
}
BENCHMARK(BM_EventPostToFiveListeners);


}  // namespace

BENCHMARK_MAIN();
