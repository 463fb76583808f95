// The automation interface: one JSON command in, one JSON reply out. It
// drives the game only the way a player or the platform could (time passing,
// the wall clock, quitting and restarting) and reads the saved store and a
// snapshot of the game's state. Protocol: docs/automation.md.
#pragma once
#include <atomic>
#include <functional>
#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/Game.h"
#include "app/Platform.h"
#include "platform/input/Input.h"

namespace tb {
class Clock;
class KeyValueStore;
}  // namespace tb

class Automation {
public:
    static constexpr int kProtocolVersion = 2;

    Automation(tb::KeyValueStore& store, tb::Clock& clock, const Catalogue& catalogue, uint64_t seed,
               Platform* platform = nullptr);
    ~Automation();

    // Runs one command line; the reply is one line of valid JSON whatever
    // the command or the stored bytes held (never throws).
    std::string Execute(const std::string& line);
    nlohmann::ordered_json Run(const nlohmann::ordered_json& command);
    // The documented commands, in the order of the command table.
    static std::vector<std::string> CommandNames();

    // A stop request (a signal) seen every frame of a long command: the
    // command breaks off with an error reply and the caller leaves as on quit.
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
    bool stopRequested() const { return stop_ && stop_->load(); }

    bool quit() const { return quit_; }
    Game& game() { return *game_; }
    // Leaves the running game as quitting does.
    void Shutdown();

private:
    using Json = nlohmann::ordered_json;
    // One entry of the command table: the handler checks its own arguments
    // and throws on a bad one; the reply is built by Run.
    using Handler = Json (Automation::*)(const Json& command);
    struct Command {
        const char* name;
        Handler handler;
    };
    static const Command kCommands[];

    Json Frames(const Json& command);
    Json Wait(const Json& command);
    Json ClockShift(const Json& command);
    Json Restart(const Json& command);
    Json Get(const Json& command);
    Json Set(const Json& command);
    Json Ads(const Json& command);
    Json StateCommand(const Json& command);
    Json Ui(const Json& command);
    Json Click(const Json& command);
    Json Quit(const Json& command);
    Json Version(const Json& command);
    // Steps n frames, one at a time, until done or a stop is requested.
    void StepFrames(int64_t n);
    nlohmann::ordered_json State();
    nlohmann::ordered_json Objects(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Screenshot(const nlohmann::ordered_json& command);
    // The player's hands: the avatar walked or held on the joystick, keys,
    // taps and action-panel presses (docs/automation.md).
    nlohmann::ordered_json WalkTo(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Hold(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Key(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Tap(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Press(const nlohmann::ordered_json& command);
    tb::Input& InputLayer();
    // Injects what is due in the frame about to run (after the input
    // layer's BeginFrame): keys going up or down, a tap.
    void FeedFrame();
    void StartGame();

    tb::KeyValueStore& store_;
    tb::Clock& clock_;
    const Catalogue& catalogue_;
    uint64_t seed_;
    Platform* platform_;
    std::unique_ptr<Game> game_;
    bool quit_ = false;
    const std::atomic<bool>* stop_ = nullptr;
    std::vector<tb::Key> keysDown_;  // go down in the next frame
    std::vector<tb::Key> keysUp_;    // go up in the next frame
    std::optional<glm::vec2> tap_;   // window units, in the next frame
};
