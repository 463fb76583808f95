// The farm layout loader: the input is built as a scene of its own inside a
// running headless game (as the layout tests do). Whatever the bytes, the
// build either succeeds or reports problems that name the file, each one
// short, and a failed build leaves no object behind.
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "app/Game.h"
#include "app/Scenes.h"
#include "core/data/CatalogueLoader.h"
#include "core/layout/LayoutLoader.h"
#include "core/layout/PrefabRegistry.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"

namespace {

constexpr int kFuzzScene = 9;

struct World {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    PrefabRegistry prefabs = GamePrefabs();
    std::unique_ptr<Game> game;
    const std::string* text = nullptr;
    std::vector<std::string> errors;
    bool built = false;

    World() {
        tb::Log::SetLevel(tb::LogLevel::Off);
        std::string error;
        FUZZ_CHECK(LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error), "the shipped data loads");
        game = std::make_unique<Game>(GameOptions{&store, &clock, 7, &catalogue, nullptr});
        game->Frames(3);  // the farm is built
        game->engine().scenes().RegisterScene(kFuzzScene, "Fuzz", [this](tb::Scene& scene) {
            built = BuildLayout(scene, *text, "fuzz.json", prefabs, errors);
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    world.text = &text;
    world.errors.clear();
    world.built = false;
    auto& scenes = world.game->engine().scenes();
    scenes.LoadScene(kFuzzScene);
    FUZZ_CHECK(world.built == world.errors.empty(), "built exactly when nothing was reported");
    for (const std::string& e : world.errors) {
        FUZZ_CHECK(e.rfind("fuzz.json: ", 0) == 0, "every problem names the file");
        FUZZ_CHECK(e.size() < 1000, "a problem quotes only a short excerpt");
    }
    world.game->Frames(1);
    if (tb::Scene* scene = scenes.GetSceneByBuildIndex(kFuzzScene)) {
        FUZZ_CHECK(world.built || scene->roots().empty(), "a failed build leaves nothing behind");
        scenes.UnloadSceneAsync(kFuzzScene);
        world.game->Frames(1);
    }
    return 0;
}
