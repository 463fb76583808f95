// A whole headless game on the shipped data, with the null renderer's model
// set loaded so the scene view (and with it the model checks and part
// pivots of the running game) is there, run until the farm is built.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/Game.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemoryStore.h"

namespace test {

struct ShippedGame {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<tb::Renderer> renderer;
    Platform platform;
    std::unique_ptr<Game> game;

    // Loads the data and models and starts the game; false (with a test
    // failure) when anything is missing.
    // `window` (with the OpenGL back end) draws real pictures.
    void Start(bool withRenderer = true, tb::Window* window = nullptr) {
        const std::filesystem::path assets(TILLBROOK_ASSET_DIR);
        std::string error;
        ASSERT_TRUE(LoadCatalogue(assets / "data", catalogue, error)) << error;
        if (withRenderer) {
            renderer = std::make_unique<tb::Renderer>(window ? tb::RendererBackend::OpenGL : tb::RendererBackend::Null);
            ASSERT_TRUE(renderer->Initialize(error)) << error;
            std::vector<std::string> errors;
            renderer->LoadModels(assets / "models", errors);
            ASSERT_TRUE(errors.empty()) << errors.front();
            platform.renderer = renderer.get();
            platform.window = window;
        }
        game = std::make_unique<Game>(GameOptions{&store, &clock, 11, &catalogue, withRenderer ? &platform : nullptr});
        // Frame 0 LoadMain, frame 1 SceneFarm: the farm is built at its end.
        game->Frames(3);
    }
    ~ShippedGame() {
        if (game) game->Quit();
        game.reset();
        renderer.reset();
    }

    tb::Engine& engine() { return game->engine(); }
    // An object of a loaded scene by its path from the scene root.
    tb::GameObject* Find(int buildIndex, const std::string& path) {
        tb::Scene* scene = engine().scenes().GetSceneByBuildIndex(buildIndex);
        if (!scene) return nullptr;
        const size_t slash = path.find('/');
        tb::GameObject* root = scene->FindRoot(path.substr(0, slash));
        if (!root || slash == std::string::npos) return root;
        return root->Find(path.substr(slash + 1));
    }
};

}  // namespace test
