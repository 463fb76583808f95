#include "app/Game.h"

#include <cmath>

#include "app/Platform.h"
#include "app/SaveBackups.h"
#include "app/Scenes.h"
#include "platform/render/RenderTypes.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextSystem.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/SceneView.h"

Game::Game(const GameOptions& options) : platform_(options.platform) {
    engine_ = std::make_unique<tb::Engine>(tb::EngineConfig{options.store, options.clock, options.seed});
    if (platform_) engine_->SetFrameTimings(platform_->frameTimings);
    tweens_ = std::make_unique<tb::TweenManager>(*engine_);
    physics_ = std::make_unique<tb::PhysicsSystem>(*engine_);
    navigation_ = std::make_unique<tb::NavigationSystem>(*engine_);
    ui_ = std::make_unique<tb::UiSystem>(*engine_, platform_ ? platform_->input : nullptr);
    uiDrawList_ = std::make_unique<tb::UiDrawList>();
    if (platform_) {
        ui_->SetTextEngine(platform_->uiText);
        ui_->SetSprites(platform_->sprites);
    }
    tb::AudioDevice* audio = platform_ ? platform_->audio : nullptr;
    if (!audio) {
        ownAudio_ = std::make_unique<tb::AudioDevice>(tb::AudioDeviceOptions{.headless = true});
        audio = ownAudio_.get();
    }
    engine_->SetService<tb::AudioDevice>(audio);
    const tb::AnimationLibrary* animations = platform_ ? platform_->animations : nullptr;
    if (!animations) {
        ownAnimations_ = std::make_unique<tb::AnimationLibrary>();
        std::vector<std::string> errors;
        ownAnimations_->LoadFolder(tb::Paths::AssetDir() / "anim", errors);
        if (!errors.empty()) engine_->Fail("an animation file is broken: " + errors.front());
        animations = ownAnimations_.get();
    }
    engine_->SetService<tb::AnimationLibrary>(const_cast<tb::AnimationLibrary*>(animations));
    // The silent device keeps time with the game; a real one ignores this.
    engine_->AddHook(tb::FramePhase::EndOfFrame, [this, audio] { audio->Update(engine_->time().deltaTime()); });
    // Backups are copied between frames, when no write of the save is open.
    if (platform_ && platform_->backups)
        engine_->AddHook(tb::FramePhase::Committed,
                         [this] { platform_->backups->Played(engine_->time().deltaTime()); });
    if (platform_ && platform_->renderer) {
        view_ = std::make_unique<tb::SceneView>(*engine_, *platform_->renderer);
        // Without a window nobody sees the picture: headless frames draw nothing.
        view_->SetDrawsEveryFrame(platform_->HasPicture());
        view_->environment() = FarmEnvironment();
        // The play scenes are seen looking along +Z (the farm's layout is
        // turned to face the follow camera): the sun stands behind the
        // camera's left shoulder, so the fronts the player sees are lit.
        view_->environment().sun.direction = glm::normalize(glm::vec3(0.45f, -1.0f, 0.55f));
        if (platform_->uiAdapter && platform_->text) {
            // The interface is drawn over the world, every frame.
            view_->AddPass([this](tb::Renderer& renderer) {
                ui_->BuildDrawList(*uiDrawList_);
                platform_->uiAdapter->SyncGlyphAtlas(platform_->text->Atlas());
                platform_->uiAdapter->Submit(*uiDrawList_, renderer.Ui());
            });
        }
    }
    RegisterGameScenes(*engine_, *options.catalogue);
    engine_->scenes().LoadScene(kStartScene);
}

Game::~Game() {
    // Scenes go first (their objects may use the services), then the services.
    engine_->scenes().UnloadAll();
    view_.reset();
    ui_.reset();
    navigation_.reset();
    physics_.reset();
    tweens_.reset();
    engine_.reset();
    ownAudio_.reset();
    ownAnimations_.reset();
}

tb::Environment FarmEnvironment() {
    tb::Environment env;
    env.clearColor = tb::ColorFromHex(0xa1cbe8);
    env.sun.shadowCenter = {0, 0, 0};
    env.sun.shadowRadius = 16.0f;
    env.fog.enabled = true;
    env.fog.color = glm::vec3(tb::ColorFromHex(0xa1cbe8));
    env.fog.start = 22.0f;
    env.fog.end = 70.0f;
    return env;
}

void Game::SetScreenSize(int width, int height) {
    if (view_) view_->SetViewport(width, height);
    ui_->SetScreenSize(glm::vec2(float(width), float(height)));
}

void Game::Frames(int n) {
    tb::Input* input = platform_ ? platform_->input : nullptr;
    for (int i = 0; i < n && !failed(); ++i) {
        if (input) input->BeginFrame();
        if (frameFeeder_) frameFeeder_();
        engine_->Step(kFrame);
    }
}

void Game::Seconds(double seconds) { Frames(int(std::ceil(seconds * 60.0 - 1e-6))); }

void Game::Quit() { engine_->SendApplicationQuit(); }
