// Save store costs: one frame of 50 writes committed together, on the
// SQLite file (in a temporary folder) and in memory, and a single read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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

}  // namespace

BENCHMARK_MAIN();
