// The automation interface: one JSON command in, one JSON reply out. It
// drives the game only the way a player or the platform could (time passing,
// the wall clock, quitting and restarting) and reads the saved store and a
// snapshot of the game's state. Protocol: docs/automation.md.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/Game.h"
#include "app/Platform.h"

namespace tb {
class Clock;
class KeyValueStore;
}  // namespace tb

class Automation {
public:
    static constexpr int kProtocolVersion = 1;

    Automation(tb::KeyValueStore& store, tb::Clock& clock, const Catalogue& catalogue, uint64_t seed,
               Platform* platform = nullptr);
    ~Automation();

    // Runs one command line; the reply is one JSON object (never throws).
    std::string Execute(const std::string& line);
    nlohmann::ordered_json Run(const nlohmann::ordered_json& command);

    bool quit() const { return quit_; }
    Game& game() { return *game_; }
    // Leaves the running game as quitting does.
    void Shutdown();

private:
    nlohmann::ordered_json State();
    nlohmann::ordered_json Screenshot(const nlohmann::ordered_json& command);
    void StartGame();

    tb::KeyValueStore& store_;
    tb::Clock& clock_;
    const Catalogue& catalogue_;
    uint64_t seed_;
    Platform* platform_;
    std::unique_ptr<Game> game_;
    bool quit_ = false;
};
