// The effects as the player sees them: a real (offscreen) picture of the
// farm with a harvest burst, the "+1", a reward text and a coin stream in
// flight. Skipped where no GL context can be made. Set TILLBROOK_FX_SHOTS
// to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Game.h"
#include "app/Icons.h"
#include "app/Platform.h"
#include "core/GameManager.h"
#include "core/data/CatalogueLoader.h"
#include "effects/EffectManager.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Paths.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryStore.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiServices.h"
#include "platform/window/Window.h"

namespace {

struct PictureWorld {
    tb::Window window;
    std::unique_ptr<tb::Renderer> renderer;
    tb::TextSystem text;
    std::unique_ptr<tb::TextSystemUiText> uiText;
    Icons icons;
    std::unique_ptr<tb::UiBatchAdapter> adapter;
    tb::Input input;
    tb::AudioDevice audio{tb::AudioDeviceOptions{.headless = true}};
    Platform platform;
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<Game> game;

    // Empty when the picture can be made, else why not.
    std::string Open() {
        std::string error;
        tb::WindowConfig config;
        config.mode = tb::WindowMode::Offscreen;
        if (!window.Open(config, error)) return "no GL context: " + error;
        renderer = std::make_unique<tb::Renderer>(tb::RendererBackend::OpenGL);
        if (!renderer->Initialize(error)) return "no renderer: " + error;
        std::vector<std::string> errors;
        renderer->LoadModels(tb::Paths::AssetDir() / "models", errors);
        if (!text.AddStandardFonts(error)) return "no fonts: " + error;
        uiText = std::make_unique<tb::TextSystemUiText>(text);
        if (!icons.Load(*renderer, tb::Paths::AssetDir() / "models" / "icons" / "icons.json", error)) return error;
        adapter = std::make_unique<tb::UiBatchAdapter>(*renderer);
        platform = Platform{&window, renderer.get(), &input, &audio, &text, uiText.get(), &icons.sprites(),
                            adapter.get(), nullptr};
        if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error)) return error;
        game = std::make_unique<Game>(GameOptions{&store, &clock, 3, &catalogue, &platform});
        game->SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
        // Only the frames the test looks at are drawn (Shot).
        game->view()->SetDrawsEveryFrame(false);
        // No full-screen video over the farm in these pictures: the network
        // exists once the start scene has run its first frame.
        game->Frames(1);
        if (auto* ads = game->engine().GetService<tb::SimulatedAdNetwork>()) ads->SetPolicy(tb::AdPolicy::Fail);
        return {};
    }
    ~PictureWorld() { game.reset(); }

    tb::FrameCapture Shot(const char* name) {
        game->view()->Draw();
        if (const char* dir = std::getenv("TILLBROOK_FX_SHOTS")) {
            std::string error;
            std::filesystem::create_directories(dir);
            window.SaveScreenshot(std::filesystem::path(dir) / name, error);
        }
        return window.CaptureFrame();
    }
};

// Pixels of a square around a point that differ clearly between two pictures.
int Changed(const tb::FrameCapture& a, const tb::FrameCapture& b, glm::vec2 centre, int half) {
    int changed = 0;
    for (int y = std::max(0, int(centre.y) - half); y < std::min(a.height, int(centre.y) + half); ++y)
        for (int x = std::max(0, int(centre.x) - half); x < std::min(a.width, int(centre.x) + half); ++x) {
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            if (d > 60) ++changed;
        }
    return changed;
}

TEST(EffectsPicture, AHarvestBurstAndItsIconsAreDrawnOverTheFarm) {
    PictureWorld world;
    if (std::string why = world.Open(); !why.empty()) GTEST_SKIP() << why;
    Game& game = *world.game;
    game.Seconds(3.0);  // the loading screen has closed
    ASSERT_NE(EffectManager::instance, nullptr);
    ASSERT_NE(GameManager::instance, nullptr);
    tb::GameObject* player = GameManager::instance->player.Get();
    ASSERT_NE(player, nullptr);
    tb::Scene& farm = *game.engine().scenes().GetSceneByBuildIndex(1);
    tb::GameObject& tile = farm.CreateObject("TestTile");
    tile.transform().SetPosition(player->transform().position() + glm::vec3(1.5f, 0.0f, 0.0f));
    tb::CameraBrain* brain = tb::CameraBrain::Of(game.engine());
    ASSERT_NE(brain, nullptr);
    const glm::vec2 onScreen = glm::vec2(brain->WorldToScreenPoint(tile.transform().position()));

    game.Frames(1);
    const tb::FrameCapture before = world.Shot("fx_0_before.png");
    EffectManager& fx = *EffectManager::instance;
    fx.SpawnFxProduct(0, tile);
    fx.SpawnIncomeTextUI(0, 250, false);
    game.Frames(12);
    const tb::FrameCapture burst = world.Shot("fx_1_burst.png");
    EXPECT_GT(world.renderer->Stats().particles, 20) << "the burst is drawn";
    EXPECT_GT(Changed(before, burst, onScreen, 60), 400) << "the burst shows around the tile";

    game.Frames(36);  // the first piece has turned into the flying product icon
    world.Shot("fx_2_icons.png");
    fx.SpawnIncomeUI(0, 60);
    fx.SpawnFx(EffectManager::kFxUnlock, tile.transform().position(), nullptr);
    game.Frames(18);
    const tb::FrameCapture stream = world.Shot("fx_3_stream.png");
    // The coins burst out from the middle of the screen.
    const glm::vec2 middle{float(stream.width) * 0.5f, float(stream.height) * 0.5f};
    EXPECT_GT(Changed(before, stream, middle, 150), 500);
    game.Frames(60);
    world.Shot("fx_4_after.png");
}

}  // namespace
