// A whole headless game on a memory store and a fake clock, with the
// shipped catalogue, for the interface tests; optionally with the
// toolkit's fake text engine so labels measure and lay out.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "core/EventDispatcher.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiFixture.h"

namespace uitest {

struct GameFixture : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    FakeText fakeText;
    std::unique_ptr<Game> game;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
    }
    void TearDown() override { game.reset(); }

    // A new game on the same store; the screen size is set before its first frame.
    void StartGame(glm::vec2 screen = {540.0f, 960.0f}) {
        game.reset();
        game = std::make_unique<Game>(GameOptions{&store, &clock, 5, &catalogue});
        ASSERT_FALSE(game->failed()) << game->engine().failure();
        game->ui().SetTextEngine(&fakeText);
        game->SetScreenSize(int(screen.x), int(screen.y));
    }
    tb::Engine& engine() { return game->engine(); }
    tb::Scene& startScene() { return *engine().scenes().GetSceneByBuildIndex(0); }
    tb::GameObject* Find(const std::string& path) {
        tb::GameObject* root = engine().scenes().Find(path.substr(0, path.find('/')));
        if (!root || path.find('/') == std::string::npos) return root;
        return root->Find(path.substr(path.find('/') + 1));
    }
    // Clicks like a finger; fails the test with the reason when it cannot.
    void Click(const std::string& path) {
        const tb::UiClickResult r = tb::ClickElement(game->ui(), path);
        ASSERT_TRUE(r.ok) << path << ": " << r.error;
    }
    // Steps until the loading screen has closed and the full-screen video
    // that follows every load has played through (bounded).
    void SkipLoading() {
        game->Seconds(2.5);
        const auto* ads = engine().GetService<tb::SimulatedAdNetwork>();
        for (int i = 0; ads && ads->Overlay().showing && i < 900; ++i) game->Frames(1);
    }
};

// Counts the posts of one event while alive.
template <Observer::EventID id>
struct EventCounter {
    int count = 0;
    EventCounter() { Observer::EventDispatcher::Instance().RegisterListener<id>(this, &EventCounter::On); }
    ~EventCounter() { Observer::EventDispatcherExtension::RemoveListener<id>(this, &EventCounter::On); }
    void On() { ++count; }
};

}  // namespace uitest
