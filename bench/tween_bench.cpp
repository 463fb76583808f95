// Tween manager costs: one tween phase with 500 live tweens (transform
// moves only, then a mix of every kind with sequences and value tweens),
// and the churn of starting and finishing 500 short tweens. Each reports
// heap allocations per iteration (one frame; for the churn, one round of
// 500 starts and 7 frames), which should be 0 once the pool has grown.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of the process; the benchmarks read the count
// around their timed loops.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC takes the free() in a replaced operator delete for a mismatch with
// new; here new is malloc, so the pair matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kTweens = 500;
constexpr float kFrame = 1.0f / 60.0f;

class Fader : public tb::Component {
    TB_COMPONENT(Fader)
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }

private:
    float alpha_ = 0.0f;
};

// A game with `kTweens` objects under one root and a tween manager.
struct World {
    test::EngineFixture game;
    std::unique_ptr<tb::TweenManager> tweens;
    std::vector<tb::GameObject*> objects;

    World() {
        tweens = std::make_unique<tb::TweenManager>(*game.engine);
        game.engine->scenes().RegisterScene(0, "Bench", [this](tb::Scene& s) {
            tb::GameObject& root = s.CreateObject("Root");
            for (int i = 0; i < kTweens; ++i) {
                tb::GameObject& o = root.CreateChild("Item");
                o.AddComponent<Fader>();
                objects.push_back(&o);
            }
        });
        game.engine->scenes().LoadScene(0);
    }
    ~World() { tweens.reset(); }
};

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs/iter"] = benchmark::Counter(
        double(g_allocations.load() - before) / double(state.iterations()), benchmark::Counter::kDefaults);
    state.counters["tweens"] = kTweens;
}

void BM_Step500Moves(benchmark::State& state) {
    World w;
    for (tb::GameObject* o : w.objects)
        tb::TweenLocalMove(o->transform(), {10, 0, 0}, 1.0f).SetLoops(-1, tb::LoopType::Yoyo);
    for (int i = 0; i < 10; ++i) w.tweens->Step(kFrame);  // warm-up: admits every tween
    const long before = g_allocations.load();
    for (auto _ : state) w.tweens->Step(kFrame);
    ReportAllocations(state, before);
}
BENCHMARK(BM_Step500Moves);

void BM_Step500Mixed(benchmark::State& state) {
    World w;
    int i = 0;
    for (tb::GameObject* o : w.objects) {
        tb::Transform& t = o->transform();
        switch (i++ % 6) {
            case 0:
                tb::TweenMove(t, {0, 5, 0}, 1.0f).SetLoops(-1, tb::LoopType::Yoyo);
                break;
            case 1:
                tb::TweenScale(t, 1.2f, 0.5f).SetEase(tb::Ease::OutElastic).SetLoops(-1);
                break;
            case 2:
                tb::TweenLocalRotate(t, glm::vec3(0, 180, 0), 2.0f).SetLoops(-1);
                break;
            case 3:
                tb::TweenShakeRotation(t, 0.5f, 30.0f).SetLoops(-1);
                break;
            case 4:
                tb::TweenFloat(*o->GetComponent<Fader>(), &Fader::alpha, &Fader::SetAlpha, 1.0f, 0.5f)
                    .SetLoops(-1, tb::LoopType::Yoyo);
                break;
            default:
                tb::TweenSequence(*o)
                    .Append(tb::TweenScale(t, 1.2f, 0.5f).SetEase(tb::Ease::OutBounce))
                    .Append(tb::TweenScale(t, 1.0f, 0.3f))
                    .AppendCallback([] {})
                    .SetLoops(-1);
                break;
        }
    }
    for (int f = 0; f < 10; ++f) w.tweens->Step(kFrame);
    const long before = g_allocations.load();
    for (auto _ : state) w.tweens->Step(kFrame);
    ReportAllocations(state, before);
}
BENCHMARK(BM_Step500Mixed);

// 500 transform tweens started and played to their end every 6 frames.
void BM_Churn500(benchmark::State& state) {
    World w;
    auto startAll = [&] {
        for (tb::GameObject* o : w.objects) tb::TweenLocalMove(o->transform(), {1, 0, 0}, 0.1f);
    };
    for (int round = 0; round < 3; ++round) {
        startAll();
        for (int f = 0; f < 7; ++f) w.tweens->Step(kFrame);
    }
    const long before = g_allocations.load();
    for (auto _ : state) {
        startAll();
        for (int f = 0; f < 7; ++f) w.tweens->Step(kFrame);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_Churn500);

}  // namespace

BENCHMARK_MAIN();
