// One headless frame of the busy farm, as the headless runner plays it (null
// renderer, text layer, icons, input, silent audio): past the tutorial, at
// level 10, with rain and auto-harvest running, from the shipped layout;
// then the same farm with extra 6-tile crop fields added to the layout
// (the argument is the number of fields in play: 1 is the shipped farm), so
// the cost of each further field reads off the slope.
//
// Instruction counts: see docs/engine.md (callgrind on the headless runner,
// the difference between two runs that differ only in their last frames).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Game.h"
#include "app/Icons.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/store/MemoryStore.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/UiServices.h"

namespace {

namespace fs = std::filesystem;

// The process-wide services of a headless run, made once.
struct Headless {
    tb::Renderer renderer{tb::RendererBackend::Null};
    tb::AnimationLibrary animations;
    tb::TextSystem text;
    std::unique_ptr<tb::TextSystemUiText> uiText;
    Icons icons;
    tb::Input input;
    tb::AudioDevice audio{tb::AudioDeviceOptions{.headless = true}};
    Catalogue catalogue;
    Platform platform;
    fs::path shippedAssets = tb::Paths::AssetDir();
    std::string error;

    Headless() {
        tb::Log::SetLevel(tb::LogLevel::Warn);
        std::vector<std::string> errors;
        if (!renderer.Initialize(error)) return;
        renderer.LoadModels(shippedAssets / "models", errors);
        animations.LoadFolder(shippedAssets / "anim", errors);
        if (!errors.empty()) {
            error = errors.front();
            return;
        }
        if (!text.AddStandardFonts(error)) return;
        uiText = std::make_unique<tb::TextSystemUiText>(text);
        if (!icons.Load(renderer, shippedAssets / "models" / "icons" / "icons.json", error)) return;
        if (!LoadCatalogue(shippedAssets / "data", catalogue, error)) return;
        platform = Platform{nullptr, &renderer, &input, &audio, &text, uiText.get(), &icons.sprites(), nullptr, &animations};
    }
};

Headless& Shared() {
    static Headless h;
    return h;
}

// An asset folder like the shipped one whose farm layout has `fields` crop
// fields in play: the tutorial field and fields in rows north of the road.
fs::path AssetsWithFields(const fs::path& shipped, int fields, std::string& error) {
    const fs::path dir = fs::temp_directory_path() / ("tillbrook-bench-fields-" + std::to_string(fields));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "scenes"))
        if (entry.path().filename() != "farm.json") fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
    std::ifstream in(shipped / "scenes" / "farm.json");
    nlohmann::ordered_json farm = nlohmann::ordered_json::parse(in, nullptr, false);
    if (farm.is_discarded()) {
        error = "farm.json is not JSON";
        return {};
    }
    for (auto& group : farm["objects"][0]["children"]) {
        if (group["name"] != "Fields") continue;
        static const char* crops[] = {"wheat", "corn", "carrot", "tomato", "pumpkin"};
        for (int i = 1; i < fields; ++i) {
            const int product = i % 5;
            group["children"].push_back({{"name", "Field_Bench_" + std::to_string(i)},
                                         {"prefab", "field"},
                                         {"product", product},
                                         {"crop", crops[product]},
                                         {"tiles", 6},
                                         {"columns", 3},
                                         {"position", {-20.0 + 5.0 * ((i - 1) % 9), 0, 14.0 + 4.0 * ((i - 1) / 9)}}});
        }
    }
    std::ofstream(dir / "scenes" / "farm.json") << farm.dump(1);
    return dir;
}

// One measured frame.
void BusyFrame(Game& game) {
    game.Frames(1);
    benchmark::ClobberMemory();
}

void BM_BusyFarmFrame(benchmark::State& state) {
    Headless& h = Shared();
    if (!h.error.empty()) {
        state.SkipWithError(h.error.c_str());
        return;
    }
    const int fields = int(state.range(0));
    std::string error;
    const fs::path assets = fields > 1 ? AssetsWithFields(h.shippedAssets, fields, error) : h.shippedAssets;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    setenv("TILLBROOK_ASSET_DIR", assets.c_str(), 1);
    {
        tb::MemoryStore store;
        store.SetInt("CountPlayGame", 1);  // played before
        store.SetInt("IdMissionCurrent", 9);  // past the tutorial
        store.SetInt("LevelCurrent", 10);
        store.SetFloat("RainyTime", 1e6f);  // both boosts run for the whole benchmark
        store.SetFloat("AutoHarvestTime", 1e6f);
        tb::FakeClock clock;
        Game game(GameOptions{&store, &clock, 1, &h.catalogue, &h.platform});
        if (auto* ads = game.engine().GetService<tb::SimulatedAdNetwork>()) ads->SetPolicy(tb::AdPolicy::Close);
        game.Seconds(10.0);  // loading, the video after it, the fields under way
        if (game.failed()) {
            state.SkipWithError(game.engine().failure().c_str());
        } else {
            for (auto _ : state) BusyFrame(game);
            state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        }
    }
    setenv("TILLBROOK_ASSET_DIR", h.shippedAssets.c_str(), 1);
    if (fields > 1) fs::remove_all(assets);
}
BENCHMARK(BM_BusyFarmFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
