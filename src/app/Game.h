// One whole game on top of an engine: the three scenes registered, the
// start scene loaded (which starts the farm's loading sequence), and
// frames stepped on request. Several games can be made one after another in
// one process (the automation's restart, tests).
#pragma once
#include <cstdint>
#include <memory>

#include "core/data/Catalogue.h"
#include "platform/scene/Engine.h"

namespace tb {
class Clock;
class KeyValueStore;
}  // namespace tb

struct GameOptions {
    tb::KeyValueStore* store = nullptr;
    tb::Clock* clock = nullptr;
    uint64_t seed = 0;
    const Catalogue* catalogue = nullptr;  // loaded and validated by the caller
};

class Game {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit Game(const GameOptions& options);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    tb::Engine& engine() { return *engine_; }
    void Frames(int n);
    // Steps whole frames until at least `seconds` of game time have passed.
    void Seconds(double seconds);
    // Leaves as the game does on quit: every component hears it, the store is flushed.
    void Quit();
    bool failed() const { return !engine_->failure().empty(); }

private:
    std::unique_ptr<tb::Engine> engine_;
};
