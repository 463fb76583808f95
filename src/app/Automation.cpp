/*
 * Drives a running game by text: one line of JSON in, one line of JSON back. Execute parses the
 * line, and Run finds its "cmd" in the command table and calls the handler, which checks its
 * arguments, acts on the game, store, clock or input layer, and returns the reply. A refusal is
 * thrown as BadCommand from any depth, and Run turns it into an "ok": false reply. Keys and taps
 * wait in members until FeedFrame, which the game calls back while it runs a frame, passes them to
 * the input layer. A restart replaces the game but keeps the store, clock, catalogue, seed and
 * platform.
 */
#include "app/Automation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "app/StateOrders.h"
#include "app/StateTrees.h"
#include "app/StateStorage.h"
#include "app/StatePens.h"
#include "app/StateFocus.h"
#include "app/StateRewards.h"
#include "app/StateCustomers.h"
#include "app/StateMachines.h"
#include "app/StateDecor.h"
#include "app/StateWelcomeBack.h"
#include "core/layout/PrefabInstance.h"
#include "farm/AutoHarvestManager.h"
#include "farm/FieldState.h"
#include "farm/WeatherManager.h"
#include "platform/render/Renderer.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/base/TextFile.h"
#include "platform/clock/Clock.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Button.h"
#include "player/AvatarSteering.h"
#include "player/PlayerController.h"
#include "player/UIAction.h"
#include "player/UnlockItem.h"

using json = nlohmann::ordered_json;

namespace {

// A command argument error, reported in the reply. The message is kept as a
// std::string: a name holding a NUL must not cut it short.
struct BadCommand {
    // Goes into the reply as it stands, so the throwing code shortens or cleans any outside text
    // before putting it here.
    std::string message;
};

// A name or path from the command, as quoted in an error message.
std::string Quoted(std::string_view text) { return "\"" + tb::Excerpt(text, 80) + "\""; }

// Both bounds are inclusive. The type is tested before the value is read, because the JSON library
// would throw its own exception on a text, and the reply would then not name the argument.
double NumberArg(const json& cmd, const char* name, double min, double max) {
    auto it = cmd.find(name);
    if (it == cmd.end()) throw BadCommand{std::string("missing argument \"") + name + "\""};
    if (!it->is_number()) throw BadCommand{std::string("argument \"") + name + "\" must be a number"};
    const double v = it->get<double>();
    // NaN compares false with both bounds and would slip through them, so finiteness has its own
    // test.
    if (!std::isfinite(v) || v < min || v > max)
        throw BadCommand{std::string("argument \"") + name + "\" is out of range"};
    return v;
}

// A count: a whole number in [min, max] (1e3 is whole; 2.5 and -1 are not).
int64_t WholeArg(const json& cmd, const char* name, int64_t min, int64_t max) {
    // The bounds pass through double, which is exact for whole numbers up to 2^53; keep new limits
    // below that.
    const double v = NumberArg(cmd, name, double(min), double(max));
    if (v != std::floor(v)) throw BadCommand{std::string("argument \"") + name + "\" must be a whole number"};
    return int64_t(v);
}

// An empty text is accepted here. A handler that cannot use one must refuse it itself, as
// Screenshot does.
std::string TextArg(const json& cmd, const char* name) {
    auto it = cmd.find(name);
    if (it == cmd.end()) throw BadCommand{std::string("missing argument \"") + name + "\""};
    if (!it->is_string()) throw BadCommand{std::string("argument \"") + name + "\" must be a text"};
    return it->get<std::string>();
}

// The whole frames of 1/60 s that cover `seconds` (as Game::Seconds counts them).
int64_t FramesFor(double seconds) { return int64_t(std::ceil(seconds * 60.0 - 1e-6)); }

// The base of a success reply, to which handlers add keys. The JSON type keeps insertion order, so
// "ok" is printed first.
json Ok() { return json{{"ok", true}}; }

// The interface elements drawn now, as a player would see them.
json UiElements(tb::UiSystem& ui) {
    json list = json::array();
    for (const tb::UiElementInfo& e : tb::ListVisibleElements(ui)) {
        const tb::UiRectF& r = e.screenRect;
        // Position and size are rounded separately, so a right edge can be one pixel off: x 10.4
        // and w 20.4 give 10 and 20, while the true edge 30.8 would round to 31.
        list.push_back(json{{"path", e.path},
                            {"type", e.type},
                            {"text", e.text},
                            {"interactable", e.interactable},
                            {"rect", json::array({std::lround(r.x), std::lround(r.y), std::lround(r.w), std::lround(r.h)})}});
    }
    json reply = Ok();
    reply["elements"] = std::move(list);
    return reply;
}

}  // namespace

// The game starts here, so handlers use game_ without a null test. The platform may be null
// (headless), and so may its window and input, so each use tests for them.
Automation::Automation(tb::KeyValueStore& store, tb::Clock& clock, const Catalogue& catalogue, uint64_t seed,
                       Platform* platform)
    : store_(store), clock_(clock), catalogue_(catalogue), seed_(seed), platform_(platform) {
    StartGame();
}

Automation::~Automation() { Shutdown(); }

// Drops queued input first, so that a key press or tap meant for the previous game does not reach
// the new one. Each start uses the same seed, while the saved values in the store carry over.
void Automation::StartGame() {
    keysDown_.clear();
    keysUp_.clear();
    tap_.reset();
    game_ = std::make_unique<Game>(GameOptions{&store_, &clock_, seed_, &catalogue_, platform_});
    // The callback captures `this`, so this object must stay at one address for as long as the
    // game lives.
    game_->SetFrameFeeder([this] { FeedFrame(); });
    // With a picture the interface is fitted to it from the first frame, so
    // screenshots and element positions match the --size asked for.
    if (platform_ && platform_->window)
        game_->SetScreenSize(platform_->window->DrawableWidth(), platform_->window->DrawableHeight());
}

// May be called twice: the second call finds no game and returns. Quit needs the game alive, so it
// comes before the reset.
void Automation::Shutdown() {
    if (!game_) return;
    game_->Quit();
    game_.reset();
}

// Run answers its own failures, so the catch below is for what the parsing or the writing of the
// reply throws. The indent of -1 keeps the reply on one line, and line breaks inside texts are
// escaped by the JSON writer.
std::string Automation::Execute(const std::string& line) {
    try {
        json reply;
        json command;
        std::string why;
        if (!tb::ParseJsonText(line, command, why))
            reply = json{{"ok", false}, {"error", "the line is not JSON"}};
        else
            reply = Run(command);
        // Stored texts and command names may hold any bytes: invalid UTF-8 is
        // replaced so that the reply stays valid JSON.
        return reply.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        // The exception text may itself quote odd bytes from the input, so this reply is written
        // with the same replacement of invalid UTF-8.
        return json{{"ok", false}, {"error", "the command failed: " + tb::Excerpt(e.what(), 160)}}.dump(
            -1, ' ', false, json::error_handler_t::replace);
    }
}

// The command table: every documented command and its handler. The handler
// checks its arguments (throwing BadCommand) and returns the reply.
const Automation::Command Automation::kCommands[] = {
    {"frames", &Automation::Frames},
    {"wait", &Automation::Wait},
    {"clock", &Automation::ClockShift},
    {"restart", &Automation::Restart},
    {"get", &Automation::Get},
    {"set", &Automation::Set},
    {"ads", &Automation::Ads},
    {"state", &Automation::StateCommand},
    {"screenshot", &Automation::Screenshot},
    {"ui", &Automation::Ui},
    {"click", &Automation::Click},
    {"objects", &Automation::Objects},
    {"walk_to", &Automation::WalkTo},
    {"hold", &Automation::Hold},
    {"press", &Automation::Press},
    {"key", &Automation::Key},
    {"tap", &Automation::Tap},
    {"version", &Automation::Version},
    {"quit", &Automation::Quit},
};

// Reads the table that Run searches, so a command added there is listed without further work.
std::vector<std::string> Automation::CommandNames() {
    std::vector<std::string> names;
    for (const Command& c : kCommands) names.emplace_back(c.name);
    return names;
}

// BadCommand does not derive from std::exception, so it needs its own catch clause; without it a
// refused argument would escape Execute as well. Other exceptions, including those thrown while
// the game runs a frame, become a shortened "the command failed" reply.
nlohmann::ordered_json Automation::Run(const nlohmann::ordered_json& cmd) {
    try {
        if (!cmd.is_object()) throw BadCommand{"a command is a JSON object"};
        auto cmdIt = cmd.find("cmd");
        // The type test must precede get_ref, which throws when the value is not a string.
        if (cmdIt == cmd.end() || !cmdIt->is_string()) throw BadCommand{"missing \"cmd\""};
        const std::string& name = cmdIt->get_ref<const std::string&>();
        // Names match exactly, case included. A match returns from inside the loop, so the throw
        // after it is reached only when no entry fits.
        for (const Command& c : kCommands)
            if (name == c.name) return (this->*c.handler)(cmd);
        throw BadCommand{"unknown command " + Quoted(name)};
    } catch (const BadCommand& e) {
        return json{{"ok", false}, {"error", e.message}};
    } catch (const std::exception& e) {
        return json{{"ok", false}, {"error", "the command failed: " + tb::Excerpt(e.what(), 160)}};
    }
}

// The stop flag is read before each frame, so even a very long run ends within one frame of the
// request. Frames already run are not undone, and the throw ends the calling command with an
// error. With n = 0 nothing happens and the flag is not read.
void Automation::StepFrames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        if (stopRequested()) throw BadCommand{"stopped: the program was asked to end"};
        game_->Frames(1);
    }
}

json Automation::Frames(const json& cmd) {
    // The upper limit of 10,000,000 frames is about 46 hours of game time at 60 frames a second.
    StepFrames(WholeArg(cmd, "n", 0, 10'000'000));
    json r = Ok();
    r["time"] = game_->engine().time().time();
    return r;
}

json Automation::Wait(const json& cmd) {
    // A part of a frame counts as a whole one: 0.11 s is 6.6 frames and runs 7. The small
    // allowance in FramesFor keeps 0.1 s at 6 frames even if the product lands a hair above 6.
    // Zero seconds runs none.
    StepFrames(FramesFor(NumberArg(cmd, "seconds", 0, 1e6)));
    json r = Ok();
    r["time"] = game_->engine().time().time();
    return r;
}

// Rounds to whole seconds, halves away from zero: 1.5 shifts by 2 and -1.5 by -2. Negative values
// move the clock back. No frame is run here, so the game meets the new time when a later command
// steps it.
json Automation::ClockShift(const json& cmd) {
    clock_.Shift(int64_t(std::llround(NumberArg(cmd, "seconds", -1e10, 1e10))));
    return Ok();
}

json Automation::Restart(const json&) {
    // Must come before StartGame, whose assignment builds the new game before it destroys the old
    // one; both would otherwise be alive on the same store.
    Shutdown();
    StartGame();
    return Ok();
}

json Automation::Get(const json& cmd) {
    const std::string key = TextArg(cmd, "key");
    auto kind = store_.KindOf(key);
    // An absent key is an answer, not an error: "ok" stays true and "present" is false.
    if (!kind) return json{{"ok", true}, {"present", false}};
    json r{{"ok", true}, {"present", true}, {"kind", tb::ValueKindName(*kind)}};
    // The getter has to match the stored kind. The fallbacks only unwrap the optional, since the
    // kind was found just above, and they give the value its JSON type.
    switch (*kind) {
        case tb::ValueKind::Int: r["value"] = store_.GetInt(key).value_or(0); break;
        case tb::ValueKind::Float: r["value"] = store_.GetFloat(key).value_or(0.0f); break;
        case tb::ValueKind::Text: r["value"] = store_.GetText(key).value_or(std::string()); break;
    }
    return r;
}

// Every check comes before the write, so a refused command leaves the store as it was.
json Automation::Set(const json& cmd) {
    const std::string key = TextArg(cmd, "key");
    tb::ValueKind kind;
    if (!tb::ParseValueKind(TextArg(cmd, "kind"), kind)) throw BadCommand{"kind must be int, float or text"};
    auto v = cmd.find("value");
    if (v == cmd.end()) throw BadCommand{"missing argument \"value\""};
    if (kind == tb::ValueKind::Text) {
        if (!v->is_string()) throw BadCommand{"a text value must be a JSON string"};
        store_.SetText(key, v->get<std::string>());
    } else {
        if (!v->is_number()) throw BadCommand{"an int or float value must be a JSON number"};
        // A double holds every 32-bit integer exactly, so reading an int through it loses nothing.
        const double d = v->get<double>();
        if (kind == tb::ValueKind::Int) {
            // The range is tested before the cast, because casting an out-of-range double to
            // int32_t is undefined. 3.0 is accepted; 2.5 and 2147483648 are refused.
            if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
                throw BadCommand{"an int value must be a whole 32-bit number"};
            store_.SetInt(key, int32_t(d));
        } else {
            if (!std::isfinite(d)) throw BadCommand{"a float value must be finite"};
            store_.SetFloat(key, float(d));
        }
    }
    // This command steps no frame, so it asks for the commit itself.
    store_.CommitFrame();
    return Ok();
}

json Automation::Ads(const json& cmd) {
    tb::AdPolicy policy;
    // Interactive is a policy the parser may know, but it is refused here with the same message as
    // an unknown word.
    if (!tb::ParseAdPolicy(TextArg(cmd, "policy"), policy) || policy == tb::AdPolicy::Interactive)
        throw BadCommand{"policy must be watch, close or fail"};
    // Looked up on each call, because a restart brings a new engine and with it new services.
    auto* ads = game_->engine().GetService<tb::SimulatedAdNetwork>();
    if (!ads) throw BadCommand{"no simulated ad network is running"};
    ads->SetPolicy(policy);
    return Ok();
}

json Automation::StateCommand(const json&) { return State(); }

json Automation::Ui(const json&) { return UiElements(game_->ui()); }

// Steps no frame: whatever the click starts that takes time moves on with the next command that
// runs frames.
json Automation::Click(const json& cmd) {
    // The same routing as a finger: down, up and click on whatever is on top there.
    const tb::UiClickResult click = tb::ClickElement(game_->ui(), TextArg(cmd, "path"));
    // The error may repeat the path from the command, so it is made printable before it goes into
    // the reply.
    if (!click.ok) throw BadCommand{tb::Printable(click.error)};
    return Ok();
}

// Only raises a flag, so this command still gets its reply; the game itself is ended by Shutdown.
json Automation::Quit(const json&) {
    quit_ = true;
    return Ok();
}

json Automation::Version(const json&) { return json{{"ok", true}, {"protocol", kProtocolVersion}}; }

json Automation::Screenshot(const json& cmd) {
    const std::string path = TextArg(cmd, "path");
    if (path.empty()) throw BadCommand{"argument \"path\" must not be empty"};
    // C file functions end a name at the first NUL, so the picture would land under a shorter name
    // than the one asked for.
    if (path.find('\0') != std::string::npos) throw BadCommand{"the path " + Quoted(path) + " holds a NUL byte"};
    if (!platform_ || !platform_->window || !game_->view())
        throw BadCommand{"there is no picture in headless mode: run with --offscreen or a window"};
    // The folder must exist: a mistyped folder is reported, not created.
    const std::filesystem::path file(path);
    // A bare name such as shot.png has an empty parent path, which is not a directory, so the
    // current folder stands in for it.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    // With an error code the test returns false instead of throwing, so a folder that cannot be
    // examined is reported as missing too.
    if (!std::filesystem::is_directory(folder, ec))
        throw BadCommand{"the folder " + Quoted(folder.string()) + " of the screenshot does not exist"};
    if (std::filesystem::is_directory(file, ec)) throw BadCommand{Quoted(path) + " is a folder"};
    // Draw the current state afresh into the back buffer and read it back.
    game_->SetScreenSize(platform_->window->DrawableWidth(), platform_->window->DrawableHeight());
    game_->view()->Draw();
    std::string error;
    if (!platform_->window->SaveScreenshot(path, error)) throw BadCommand{tb::Printable(error)};
    json r = Ok();
    r["path"] = path;
    r["width"] = platform_->window->DrawableWidth();
    r["height"] = platform_->window->DrawableHeight();
    return r;
}

json Automation::Objects(const json& cmd) {
    constexpr size_t kMaxObjects = 200;
    std::string part;
    // The name is optional. An absent or empty one lists every object; otherwise it matches any
    // part of the object's name, case included.
    if (cmd.contains("name")) part = TextArg(cmd, "name");
    json list = json::array();
    size_t total = 0;
    game_->engine().scenes().ForEachObject([&](tb::GameObject& g) {
        if (!part.empty() && g.name().find(part) == std::string::npos) return;
        // Counted before the cap is tested, and the visit goes on past it, so the total covers all
        // matches: 350 matches give 200 entries, "capped" and a total of 350, while exactly 200
        // give neither key.
        ++total;
        if (list.size() >= kMaxObjects) return;
        const glm::vec3 p = g.transform().position();
        // Rounds to thousandths in double, because a float widened as it is would print a long
        // tail of digits.
        auto round = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
        json o{{"path", g.Path()},
               {"name", g.name()},
               {"tag", g.tag()},
               {"active", g.activeInHierarchy()},
               {"position", json::array({round(p.x), round(p.y), round(p.z)})}};
        if (const auto* prefab = g.GetComponent<PrefabInstance>()) o["prefab"] = prefab->type;
        list.push_back(std::move(o));
    });
    json r = Ok();
    r["objects"] = std::move(list);
    if (total > kMaxObjects) {
        r["capped"] = true;
        r["total"] = total;
    }
    return r;
}

// Whole amounts print as integers ("gold":400), others as reals.
static json Number(double v) {
    // 9.0e15 lies just under 2^53, up to which a double holds every whole number, so the cast is
    // exact and fits int64_t. NaN and infinity fail the first test and go on to the real form,
    // which the JSON library writes as null.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return json(int64_t(v));
    return json(v);
}

// Gathers a snapshot of the game without stepping it. Parts that may be absent show it in
// different ways: -1 for no active scene, "none" for no advert, null for no mission, and no key at
// all for the player, the render counts and the failure.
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
    // Product ids become texts because JSON object keys must be strings. Each product is listed,
    // also those with no stock.
    for (int id = 0; id < catalogue_.ProductCount(); ++id)
        stock[std::to_string(id)] = PlayerPrefSave::GetTotalProduct(id);
    r["stock"] = stock;
    const auto* ads = engine.GetService<tb::SimulatedAdNetwork>();
    // The kind is read only while an advert is showing, which also keeps a null network from being
    // used on the next line.
    const bool adShowing = ads && ads->Overlay().showing;
    r["ad"] = json{{"showing", adShowing}, {"kind", adShowing ? tb::AdKindName(ads->Overlay().kind) : "none"}};
    if (const PlayerController* player = FindAvatar(engine)) {
        const glm::vec3 p = player->transform().position();
        auto round = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
        // Facing: degrees about the vertical, 0 along +Z, 90 along +X.
        const glm::vec3 f = player->transform().forward();
        // Taking x before z puts 0 along +Z: a forward of (-1, 0, 0) gives -90, wrapped to 270.
        // Rounding comes before the wrap, so -0.04 becomes zero and stays there; wrapped first, it
        // would round to 360.
        double facing = std::round(glm::degrees(std::atan2(double(f.x), double(f.z))) * 10.0) / 10.0;
        if (facing < 0.0) facing += 360.0;
        r["player"] = json{{"position", json::array({round(p.x), round(p.y), round(p.z)})},
                           {"facing", facing},
                           {"posture", std::string(EnumName(player->currentStatusPlayer, kStatusPlayerNames))}};
    }
    json actions = json::array();
    // Without a panel the list stays empty, so "actions" is always an array.
    if (const UIAction* panel = engine.scenes().FindObjectOfType<UIAction>())
        for (AllActionPlayer a : panel->VisibleActions()) actions.push_back(std::string(EnumName(a, kAllActionPlayerNames)));
    r["actions"] = std::move(actions);

    // The facilities of the farm (crop fields, fruit trees, lots), the current mission
    // and the two boosts.
    auto round3 = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    auto point = [&](const glm::vec3& p) { return json::array({round3(p.x), round3(p.y), round3(p.z)}); };
    // One array for every sort of facility: the loops here and the helpers below all append to it.
    json facilities = json::array();
    for (const FieldSnapshot& field : DescribeFields(engine)) {
        json tiles = json::array();
        for (const FieldSnapshot::Tile& tile : field.tiles)
            tiles.push_back(json{{"position", point(tile.position)}, {"crop", tile.onTree}});
        glm::vec3 centre(0.0f);
        for (const FieldSnapshot::Tile& tile : field.tiles) centre += tile.position;
        // The field's position is the mean of its tiles: x at 2 and 4 gives 3. A field without
        // tiles is reported at the origin instead of dividing by zero.
        if (!field.tiles.empty()) centre /= float(field.tiles.size());
        facilities.push_back(json{{"name", field.name},
                                  {"path", field.path},
                                  {"type", "field"},
                                  {"position", point(centre)},
                                  {"status", field.status},
                                  {"time", round3(field.secondsLeft)},
                                  {"product", field.idProduct},
                                  {"tiles", std::move(tiles)}});
    }
    AddTreeFacilities(engine, facilities);
    AddPenFacilities(engine, facilities);
    DescribeMachines(engine, facilities);
    // Locked lots and the lots already bought, with what is still due.
    std::vector<UnlockItem*> lots;
    // One vector is passed for every root of every loaded scene, so this relies on each call
    // adding to it rather than starting it afresh.
    for (const auto& scene : engine.scenes().loadedScenes())
        for (const auto& root : scene->roots()) root->GetComponentsInChildren<UnlockItem>(lots, true);
    for (const UnlockItem* lot : lots) {
        facilities.push_back(json{{"name", lot->Name()},
                                  {"path", lot->gameObject().Path()},
                                  {"type", "lot"},
                                  {"position", point(lot->transform().position())},
                                  {"unlocked", lot->IsUnlocked()},
                                  {"levelUnlock", lot->levelUnlock},
                                  {"price", round3(lot->price)}});
    }
    DescribeStorage(engine, catalogue_, facilities);
    r["facilities"] = std::move(facilities);
    r["orders"] = DescribeOrders(engine);
    // Gets the whole reply, as DescribeFocus does, and so can set top-level keys itself;
    // DescribeOrders and DescribeCustomers return the value for one key.
    DescribeRewards(engine, r);
    r["customers"] = DescribeCustomers(engine);
    const int mission = PlayerPrefSave::IdMissionCurrent();
    const auto& missions = catalogue_.dataMission.listMission;
    // The mission id is an index into the list: with 20 missions, 19 still has progress and 20
    // gives null. The sign is tested before the cast to an unsigned type.
    if (mission >= 0 && size_t(mission) < missions.size()) {
        r["missionProgress"] = json{{"id", mission},
                                    {"count", PlayerPrefSave::GetCountMission(mission)},
                                    {"need", missions[size_t(mission)].CountNeed}};
    } else {
        r["missionProgress"] = nullptr;  // every mission is done
    }
    // The manager may not exist, in which case this reads false, as does "autoHarvest".
    r["raining"] = WeatherManager::instance != nullptr && WeatherManager::instance->isRaining;
    r["autoHarvest"] = AutoHarvestManager::instance != nullptr && AutoHarvestManager::instance->isAuto;
    r["decorRoom"] = DescribeDecorRoom(catalogue_);
    r["welcomeBack"] = DescribeWelcomeBack(engine);
    DescribeFocus(engine, r);
    if (tb::SceneView* view = game_->view()) {
        const tb::RenderStats& stats = view->FrameStats();
        r["render"] = json{{"drawCalls", stats.drawCalls},
                           {"triangles", stats.triangles},
                           {"shadowTriangles", stats.shadowTriangles},
                           {"meshes", stats.meshSubmissions}};
    }
    if (!engine.failure().empty()) r["failure"] = engine.failure();
    return r;
}

// Throws instead of returning null, so a handler that needs input ends with a clear error.
// Handlers call it before they queue or inject anything.
tb::Input& Automation::InputLayer() {
    if (!platform_ || !platform_->input) throw BadCommand{"this game has no input layer to drive"};
    return *platform_->input;
}

// Releases go first, then presses, then the tap. A key queued before frame 1 goes down in frame 1
// and up at the start of frame 2; if it was queued again in between, frame 2 releases it and
// presses it anew.
void Automation::FeedFrame() {
    if (!platform_ || !platform_->input) return;
    tb::Input& input = *platform_->input;
    for (tb::Key k : keysUp_) input.InjectKeyUp(k);
    // Must be emptied before the next loop, which refills it with the keys to release in the
    // following frame.
    keysUp_.clear();
    for (tb::Key k : keysDown_) {
        input.InjectKeyDown(k);
        keysUp_.push_back(k);  // held for this one frame
    }
    keysDown_.clear();
    if (tap_) input.InjectTap(*tap_);
    // Emptied after use, so one command taps once however many frames follow.
    tap_.reset();
}

namespace {

json PositionJson(const glm::vec3& p) {
    auto round = [](float v) { return std::round(double(v) * 1000.0) / 1000.0; };
    return json::array({round(p.x), round(p.y), round(p.z)});
}

// The injected joystick is let go whatever happens to the command.
struct AxesRelease {
    tb::Input& input;
    // Runs on normal return and while an exception unwinds, so a stop request in mid-walk cannot
    // leave the avatar walking in later commands.
    ~AxesRelease() {
        input.ClearInjectedAxis(tb::Axis::Horizontal);
        input.ClearInjectedAxis(tb::Axis::Vertical);
    }
};

}  // namespace

// Steers in a closed loop: each turn takes the direction from where the avatar is now, sets the
// joystick axes and runs one frame. It ends on arrival, on timeout, when the avatar is gone or
// when the game has failed.
json Automation::WalkTo(const json& cmd) {
    const double x = NumberArg(cmd, "x", -1e4, 1e4);
    const double z = NumberArg(cmd, "z", -1e4, 1e4);
    // Counted in game seconds, not real ones. With 0 no frame is run, and the command succeeds
    // only if the avatar is already there.
    const double timeout = cmd.contains("timeout") ? NumberArg(cmd, "timeout", 0, 3600) : 30.0;
    tb::Input& input = InputLayer();
    tb::Engine& engine = game_->engine();
    PlayerController* player = FindAvatar(engine);
    if (!player) throw BadCommand{"there is no avatar: the farm is not loaded"};
    // The avatar may be destroyed in any frame of the walk. The handle then tests false, whereas
    // the plain pointer would dangle, so use only the handle from here on.
    tb::Handle<PlayerController> avatar(player);
    const glm::vec3 start = player->transform().position();
    // The command gives no height, so the target takes the avatar's starting one.
    AvatarSteering steering(engine, glm::vec3(float(x), start.y, float(z)));
    AxesRelease release{input};
    const double until = engine.time().time() + timeout;
    // The handle is tested first because the next condition reads through it.
    while (avatar && !steering.Arrived(avatar->transform().position()) && engine.time().time() < until &&
           !game_->failed()) {
        if (stopRequested()) throw BadCommand{"stopped: the program was asked to end"};
        const glm::vec2 d = steering.Direction(avatar->transform().position());
        input.InjectAxis(tb::Axis::Horizontal, d.x);
        input.InjectAxis(tb::Axis::Vertical, d.y);
        game_->Frames(1);
    }
    if (!avatar) throw BadCommand{"the avatar went away while walking"};
    const glm::vec3 end = avatar->transform().position();
    // Reached after a timeout or a game failure as well as on arrival. The reply is built by hand
    // because BadCommand carries only a message, and the caller also needs the position where the
    // walk ended.
    if (!steering.Arrived(end))
        return json{{"ok", false},
                    {"error", "the avatar did not reach (" + std::to_string(x) + ", " + std::to_string(z) + ") within " +
                                  std::to_string(int(timeout)) + " s"},
                    {"position", PositionJson(end)}};
    json r = Ok();
    r["position"] = PositionJson(end);
    return r;
}

// Each axis is passed on as given, without scaling a diagonal: (1, 1) stays (1, 1).
json Automation::Hold(const json& cmd) {
    const double x = NumberArg(cmd, "x", -1, 1);
    const double y = NumberArg(cmd, "y", -1, 1);
    const double seconds = NumberArg(cmd, "seconds", 0, 3600);
    tb::Input& input = InputLayer();
    {
        // The inner block lets the axes go before the reply is built, and also when StepFrames
        // throws on a stop request.
        AxesRelease release{input};
        input.InjectAxis(tb::Axis::Horizontal, float(x));
        input.InjectAxis(tb::Axis::Vertical, float(y));
        StepFrames(FramesFor(seconds));
    }
    json r = Ok();
    r["time"] = game_->engine().time().time();
    // Without an avatar the command still succeeds, and the position is left out.
    if (const PlayerController* player = FindAvatar(game_->engine()))
        r["position"] = PositionJson(player->transform().position());
    return r;
}

json Automation::Key(const json& cmd) {
    const std::string name = TextArg(cmd, "key");
    const tb::Key key = tb::KeyFromName(name);
    if (key == tb::Key::Unknown) throw BadCommand{"unknown key " + Quoted(name)};
    // Called only for its check: without an input layer FeedFrame returns early, and the key would
    // stay queued.
    InputLayer();
    keysDown_.push_back(key);
    game_->Frames(1);  // down in this frame; it goes up at the start of the next
    json r = Ok();
    r["time"] = game_->engine().time().time();
    return r;
}

json Automation::Tap(const json& cmd) {
    tb::Input& input = InputLayer();
    const glm::vec2 screen = game_->ui().screenSize();
    // Without coordinates the tap lands in the middle of the screen.
    glm::vec2 pixels = screen * 0.5f;
    // Giving one coordinate makes both required, since NumberArg refuses a missing one.
    if (cmd.contains("x") || cmd.contains("y")) {
        pixels.x = float(NumberArg(cmd, "x", 0, screen.x));
        pixels.y = float(NumberArg(cmd, "y", 0, screen.y));
    }
    // Screen pixels (as `ui` reports rectangles) to the input layer's window units.
    const glm::vec2 window = input.WindowSize();
    // With a screen of 1080 x 1920 pixels and a window of 540 x 960 units, pixel (200, 400)
    // becomes (100, 200). If any size is zero the scale cannot be formed, and the pixels are
    // passed on unchanged.
    tap_ = (window.x > 0 && window.y > 0 && screen.x > 0 && screen.y > 0) ? pixels * (window / screen) : pixels;
    // FeedFrame delivers the waiting tap during this frame.
    game_->Frames(1);
    json r = Ok();
    r["time"] = game_->engine().time().time();
    return r;
}

json Automation::Press(const json& cmd) {
    const std::string name = TextArg(cmd, "action");
    AllActionPlayer action = AllActionPlayer::None;
    // None may be a valid name in the table but has no meaning as a press, so it is refused like
    // an unknown one.
    if (!EnumFromName(name, kAllActionPlayerNames, action) || action == AllActionPlayer::None)
        throw BadCommand{"unknown action " + Quoted(name)};
    UIAction* panel = game_->engine().scenes().FindObjectOfType<UIAction>();
    if (!panel) throw BadCommand{"there is no action panel: the farm is not loaded"};
    tb::Button* button = panel->ButtonOf(action);
    const auto shown = panel->VisibleActions();
    // Having a button is not enough: the action must also be among those visible now, or the press
    // would do what a player could not.
    if (!button || std::find(shown.begin(), shown.end(), action) == shown.end())
        throw BadCommand{"the " + tb::Excerpt(name, 80) + " button is not shown"};
    // Goes through the button's path and ClickElement, so a press takes the same route as the
    // "click" command.
    const tb::UiClickResult click = tb::ClickElement(game_->ui(), tb::UiPath(button->gameObject()));
    if (!click.ok) throw BadCommand{tb::Printable(click.error)};
    return Ok();
}
