#include "app/Game.h"

#include <cmath>

#include "app/Platform.h"
#include "app/Scenes.h"
#include "platform/render/RenderTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/tween/TweenManager.h"
#include "platform/view/SceneView.h"

Game::Game(const GameOptions& options) : platform_(options.platform) {
    engine_ = std::make_unique<tb::Engine>(tb::EngineConfig{options.store, options.clock, options.seed});
    tweens_ = std::make_unique<tb::TweenManager>(*engine_);
    physics_ = std::make_unique<tb::PhysicsSystem>(*engine_);
    navigation_ = std::make_unique<tb::NavigationSystem>(*engine_);
    if (platform_ && platform_->renderer) {
        view_ = std::make_unique<tb::SceneView>(*engine_, *platform_->renderer);
        view_->environment() = FarmEnvironment();
    }
    RegisterGameScenes(*engine_, *options.catalogue);
    engine_->scenes().LoadScene(kStartScene);
}

Game::~Game() {
    // Scenes go first (their objects may use the services), then the services.
    engine_->scenes().UnloadAll();
    view_.reset();
    navigation_.reset();
    physics_.reset();
    tweens_.reset();
    engine_.reset();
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

void Game::Frames(int n) {
    for (int i = 0; i < n && !failed(); ++i) engine_->Step(kFrame);
}

void Game::Seconds(double seconds) { Frames(int(std::ceil(seconds * 60.0 - 1e-6))); }

void Game::Quit() { engine_->SendApplicationQuit(); }
