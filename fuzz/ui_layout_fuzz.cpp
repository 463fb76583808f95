// The interface layout loader: the input is loaded as a screen under a
// canvas (without fonts or sprites: texts and images keep their data).
// Whatever the bytes, the load either builds a tree or reports problems that
// each name the file and stay short, and a refused file builds nothing.
#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "platform/base/Log.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/ui/UiSystem.h"

namespace {

struct Screen {
    tb::MemoryStore store;
    tb::FakeClock clock;
    std::unique_ptr<tb::Engine> engine;
    tb::Input input;
    std::unique_ptr<tb::UiSystem> ui;
    tb::GameObject* root = nullptr;
    tb::UiLayoutLoader loader;

    Screen() {
        tb::Log::SetLevel(tb::LogLevel::Off);
        engine = std::make_unique<tb::Engine>(tb::EngineConfig{&store, &clock, 1});
        input.SetScreenSize({540.0f, 960.0f}, {540.0f, 960.0f});
        ui = std::make_unique<tb::UiSystem>(*engine, &input);
        engine->scenes().RegisterScene(0, "UI", [](tb::Scene&) {});
        tb::Scene* scene = engine->scenes().LoadScene(0);
        root = &scene->CreateObject("Canvas");
        root->AddComponent<tb::Canvas>().SetReferenceResolution({540.0f, 960.0f});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen screen;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int before = screen.root->childCount();
    const tb::UiLayoutResult result = screen.loader.LoadString(text, "fuzz.json", *screen.root);
    FUZZ_CHECK(bool(result) == result.errors.empty(), "built exactly when nothing was reported");
    for (const std::string& e : result.errors) {
        FUZZ_CHECK(e.rfind("fuzz.json: ", 0) == 0, "every problem names the file");
        FUZZ_CHECK(e.size() < 1000, "a problem quotes only a short excerpt");
    }
    if (result) {
        screen.engine->Step(1.0 / 60.0);  // the built screen lays out and draws once
        screen.engine->scenes().Destroy(*result.root);
    } else {
        FUZZ_CHECK(screen.root->childCount() == before, "a refused file builds nothing");
    }
    screen.engine->Step(1.0 / 60.0);
    return 0;
}
