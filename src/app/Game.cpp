#include "app/Game.h"

#include <cmath>

#include "app/Scenes.h"

Game::Game(const GameOptions& options) {
    engine_ = std::make_unique<tb::Engine>(tb::EngineConfig{options.store, options.clock, options.seed});
    RegisterGameScenes(*engine_, *options.catalogue);
    engine_->scenes().LoadScene(kStartScene);
}

Game::~Game() { engine_.reset(); }

void Game::Frames(int n) {
    for (int i = 0; i < n && !failed(); ++i) engine_->Step(kFrame);
}

void Game::Seconds(double seconds) { Frames(int(std::ceil(seconds * 60.0 - 1e-6))); }

void Game::Quit() { engine_->SendApplicationQuit(); }
