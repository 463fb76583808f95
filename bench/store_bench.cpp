// Save store costs: one frame of 50 writes committed together, on the
// SQLite file (in a temporary folder) and in memory, a single read, and the
// worst frame of ten minutes of play-like saving.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"

namespace {

constexpr int kWritesPerFrame = 50;

// A temporary folder removed when the benchmark ends.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tillbrook-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Keys shaped like the game's: position-keyed countdowns, stock, money.
std::vector<std::string> FrameKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kWritesPerFrame; ++i) {
        switch (i % 3) {
            case 0:
                keys.push_back("TimeCooldown" + std::to_string(i) + "-2.5");
                break;
            case 1:
                keys.push_back("TotalProduct" + std::to_string(i));
                break;
            default:
                keys.push_back("statusField" + std::to_string(i) + "12.5");
                break;
        }
    }
    return keys;
}

void WriteFrame(tb::KeyValueStore& store, const std::vector<std::string>& keys, int frame) {
    for (int i = 0; i < kWritesPerFrame; ++i) {
        switch (i % 3) {
            case 0:
                store.SetFloat(keys[i], float(frame % 600));
                break;
            case 1:
                store.SetInt(keys[i], frame);
                break;
            default:
                store.SetText(keys[i], frame % 2 ? "havest" : "growing");
                break;
        }
    }
    store.CommitFrame();
}

void BM_SqliteFrameOf50Writes(benchmark::State& state) {
    ScratchDir dir;
    std::string error;
    auto store = tb::SqliteStore::Open(dir.path / "save.db", error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto keys = FrameKeys();
    int frame = 0;
    for (auto _ : state) WriteFrame(*store, keys, ++frame);
    state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
}
BENCHMARK(BM_SqliteFrameOf50Writes);

void BM_MemoryFrameOf50Writes(benchmark::State& state) {
    tb::MemoryStore store;
    const auto keys = FrameKeys();
    int frame = 0;
    for (auto _ : state) WriteFrame(store, keys, ++frame);
    state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
}
BENCHMARK(BM_MemoryFrameOf50Writes);

void BM_SqliteReadCommittedText(benchmark::State& state) {
    ScratchDir dir;
    std::string error;
    auto store = tb::SqliteStore::Open(dir.path / "save.db", error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 2000; ++i) store->SetText("TotalProduct" + std::to_string(i), "1234.5");
    store->Flush();
    for (auto _ : state) benchmark::DoNotOptimize(store->GetText("TotalProduct1000"));
}
BENCHMARK(BM_SqliteReadCommittedText);

// Ten minutes at 60 frames per second of the writes a playing farm makes:
// every frame a handful of countdowns, every few frames stock and money,
// now and then a status change. The counters report the slowest frame and
// the 99.9th percentile (milliseconds), which is what a player notices;
// the mean frame is Google Benchmark's own time divided by the frames.
// The save lives in the current folder (the build folder: a real disk, so
// the file system's syncs cost what they cost in the game). On a busy
// machine the wall-clock figures also hold time the thread spent waiting
// for a processor; worst_cpu_ms is the slowest frame in the thread's own
// processor time, which excludes that (and also any wait on the disk).
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_SqliteWorstFrameOfTenMinutes(benchmark::State& state) {
    constexpr int kFrames = 10 * 60 * 60;
    std::vector<double> frameMs;
    frameMs.reserve(kFrames);
    double worstCpuMs = 0;
    for (auto _ : state) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path(ec) / "store-bench-save";
        std::filesystem::remove_all(dir, ec);
        std::string error;
        auto store = tb::SqliteStore::Open(dir / "save.db", error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        // A grown farm: a few hundred keys already saved.
        for (int i = 0; i < 400; ++i) store->SetText("statusField" + std::to_string(i) + "-2.5", "growing");
        store->Flush();
        frameMs.clear();
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMs();
            for (int f = 0; f < 12; ++f)
                store->SetFloat("TimeCooldown" + std::to_string(f) + "-2.5", float(kFrames - frame) / 60.0f);
            if (frame % 5 == 0) {
                store->SetInt("TotalProduct" + std::to_string(frame % 40), frame);
                store->SetText("Gold", std::to_string(400 + frame));
            }
            if (frame % 90 == 0)
                store->SetText("statusField" + std::to_string(frame % 400) + "-2.5",
                               frame % 180 ? "havest" : "growing");
            store->CommitFrame();
            worstCpuMs = std::max(worstCpuMs, ThreadCpuMs() - cpuStart);
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        store.reset();
        std::filesystem::remove_all(dir, ec);
    }
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["worst_ms"] = frameMs.empty() ? 0 : frameMs.back();
    state.counters["p999_ms"] = frameMs.empty() ? 0 : frameMs[frameMs.size() * 999 / 1000];
    state.counters["worst_cpu_ms"] = worstCpuMs;
    state.counters["over_4ms"] =
        double(frameMs.end() - std::upper_bound(frameMs.begin(), frameMs.end(), 4.0));
}
BENCHMARK(BM_SqliteWorstFrameOfTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
