#include "app/Automation.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/clock/Clock.h"
#include "platform/store/KeyValueStore.h"

using json = nlohmann::ordered_json;

namespace {

// A command argument error, reported in the reply.
struct BadCommand : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double NumberArg(const json& cmd, const char* name, double min, double max) {
    auto it = cmd.find(name);
    if (it == cmd.end()) throw BadCommand(std::string("missing argument \"") + name + "\"");
    if (!it->is_number()) throw BadCommand(std::string("argument \"") + name + "\" must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < min || v > max)
        throw BadCommand(std::string("argument \"") + name + "\" is out of range");
    return v;
}

std::string TextArg(const json& cmd, const char* name) {
    auto it = cmd.find(name);
    if (it == cmd.end()) throw BadCommand(std::string("missing argument \"") + name + "\"");
    if (!it->is_string()) throw BadCommand(std::string("argument \"") + name + "\" must be a text");
    return it->get<std::string>();
}

json Ok() { return json{{"ok", true}}; }

}  // namespace

Automation::Automation(tb::KeyValueStore& store, tb::Clock& clock, const Catalogue& catalogue, uint64_t seed,
                       Platform* platform)
    : store_(store), clock_(clock), catalogue_(catalogue), seed_(seed), platform_(platform) {
    StartGame();
}

Automation::~Automation() { Shutdown(); }

void Automation::StartGame() {
    game_ = std::make_unique<Game>(GameOptions{&store_, &clock_, seed_, &catalogue_, platform_});
}

void Automation::Shutdown() {
    if (!game_) return;
    game_->Quit();
    game_.reset();
}

std::string Automation::Execute(const std::string& line) {
    json reply;
    json command = json::parse(line, nullptr, false);
    if (command.is_discarded()) {
        reply = json{{"ok", false}, {"error", "the line is not JSON"}};
    } else {
        reply = Run(command);
    }
    return reply.dump();
}

nlohmann::ordered_json Automation::Run(const nlohmann::ordered_json& cmd) {
    try {
        if (!cmd.is_object()) throw BadCommand("a command is a JSON object");
        auto cmdIt = cmd.find("cmd");
        if (cmdIt == cmd.end() || !cmdIt->is_string()) throw BadCommand("missing \"cmd\"");
        const std::string name = cmdIt->get<std::string>();

        if (name == "frames") {
            const int n = int(NumberArg(cmd, "n", 0, 1e7));
            game_->Frames(n);
            json r = Ok();
            r["time"] = game_->engine().time().time();
            return r;
        }
        if (name == "wait") {
            game_->Seconds(NumberArg(cmd, "seconds", 0, 1e6));
            json r = Ok();
            r["time"] = game_->engine().time().time();
            return r;
        }
        if (name == "clock") {
            clock_.Shift(int64_t(std::llround(NumberArg(cmd, "seconds", -1e10, 1e10))));
            return Ok();
        }
        if (name == "restart") {
            Shutdown();
            StartGame();
            return Ok();
        }
        if (name == "get") {
            const std::string key = TextArg(cmd, "key");
            auto kind = store_.KindOf(key);
            if (!kind) return json{{"ok", true}, {"present", false}};
            json r{{"ok", true}, {"present", true}, {"kind", tb::ValueKindName(*kind)}};
            switch (*kind) {
                case tb::ValueKind::Int: r["value"] = *store_.GetInt(key); break;
                case tb::ValueKind::Float: r["value"] = *store_.GetFloat(key); break;
                case tb::ValueKind::Text: r["value"] = *store_.GetText(key); break;
            }
            return r;
        }
        if (name == "set") {
            const std::string key = TextArg(cmd, "key");
            tb::ValueKind kind;
            if (!tb::ParseValueKind(TextArg(cmd, "kind"), kind)) throw BadCommand("kind must be int, float or text");
            auto v = cmd.find("value");
            if (v == cmd.end()) throw BadCommand("missing argument \"value\"");
            if (kind == tb::ValueKind::Text) {
                if (!v->is_string()) throw BadCommand("a text value must be a JSON string");
                store_.SetText(key, v->get<std::string>());
            } else {
                if (!v->is_number()) throw BadCommand("an int or float value must be a JSON number");
                const double d = v->get<double>();
                if (kind == tb::ValueKind::Int) {
                    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
                        throw BadCommand("an int value must be a whole 32-bit number");
                    store_.SetInt(key, int32_t(d));
                } else {
                    if (!std::isfinite(d)) throw BadCommand("a float value must be finite");
                    store_.SetFloat(key, float(d));
                }
            }
            store_.CommitFrame();
            return Ok();
        }
        if (name == "ads") {
            tb::AdPolicy policy;
            if (!tb::ParseAdPolicy(TextArg(cmd, "policy"), policy) || policy == tb::AdPolicy::Interactive)
                throw BadCommand("policy must be watch, close or fail");
            auto* ads = game_->engine().GetService<tb::SimulatedAdNetwork>();
            if (!ads) throw BadCommand("no simulated ad network is running");
            ads->SetPolicy(policy);
            return Ok();
        }
        if (name == "state") return State();
        if (name == "screenshot") return Screenshot(cmd);
        if (name == "quit") {
            quit_ = true;
            return Ok();
        }
        if (name == "version") return json{{"ok", true}, {"protocol", kProtocolVersion}};
        throw BadCommand("unknown command \"" + name + "\"");
    } catch (const BadCommand& e) {
        return json{{"ok", false}, {"error", e.what()}};
    } catch (const std::exception& e) {
        return json{{"ok", false}, {"error", std::string("the command failed: ") + e.what()}};
    }
}

json Automation::Screenshot(const json& cmd) {
    const std::string path = TextArg(cmd, "path");
    if (!platform_ || !platform_->window || !game_->view())
        throw BadCommand("there is no picture in headless mode: run with --offscreen or a window");
    // Draw the current state afresh into the back buffer and read it back.
    game_->SetScreenSize(platform_->window->DrawableWidth(), platform_->window->DrawableHeight());
    game_->view()->Draw();
    std::string error;
    if (!platform_->window->SaveScreenshot(path, error)) throw BadCommand(error);
    json r = Ok();
    r["path"] = path;
    r["width"] = platform_->window->DrawableWidth();
    r["height"] = platform_->window->DrawableHeight();
    return r;
}

// Whole amounts print as integers ("gold":400), others as reals.
static json Number(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return json(int64_t(v));
    return json(v);
}

nlohmann::ordered_json Automation::State() {
    tb::Engine& engine = game_->engine();
    json r = Ok();
    r["state"] = std::string(EnumName(GameStateManager::CurrentState(), kGameStateNames));
    r["scenes"] = engine.scenes().LoadedBuildIndices();
    tb::Scene* active = engine.scenes().GetActiveScene();
    r["activeScene"] = active ? active->buildIndex() : -1;
    r["time"] = engine.time().time();
    r["frame"] = engine.time().frameCount();
    r["level"] = PlayerPrefSave::LevelCurrent();
    r["exp"] = Number(PlayerPrefSave::ExpCurrent());
    r["gold"] = Number(PlayerPrefSave::Gold());
    r["gem"] = Number(PlayerPrefSave::Gem());
    r["mission"] = PlayerPrefSave::IdMissionCurrent();
    json stock = json::object();
    for (int id = 0; id < catalogue_.ProductCount(); ++id)
        stock[std::to_string(id)] = PlayerPrefSave::GetTotalProduct(id);
    r["stock"] = stock;
    const auto* ads = engine.GetService<tb::SimulatedAdNetwork>();
    const bool adShowing = ads && ads->Overlay().showing;
    r["ad"] = json{{"showing", adShowing}, {"kind", adShowing ? tb::AdKindName(ads->Overlay().kind) : "none"}};
    if (!engine.failure().empty()) r["failure"] = engine.failure();
    return r;
}
