#include "app/Program.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/Automation.h"
#include "app/SaveBackups.h"
#include "app/FramePacer.h"
#include "app/Gallery.h"
#include "app/Icons.h"
#include "app/Options.h"
#include "app/Platform.h"
#include "app/Scenes.h"
#include "core/data/CatalogueLoader.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/TextFile.h"
#include "platform/clock/SystemClock.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/FrameTimings.h"
#include "platform/store/SavePaths.h"
#include "platform/store/SqliteStore.h"
#include "ui/LanguageManager.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiServices.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"

namespace {

std::atomic<bool> g_stop{false};
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal) {
    g_signal = signal;
    g_stop = true;
}

// The animation controllers the game plays by name (the avatar prefab's
// "farmer"): a missing file stops start-up like any other broken data.
const std::initializer_list<std::string_view> kControllersTheGameUses = {"farmer"};

// Start-up cost by phase, reported in one log line when the first frame
// with the farm in it has been drawn (or, with no picture, simulated).
class StartupTimer {
public:
    StartupTimer() : start_(Clock::now()), last_(start_) {}
    // Closes the phase that ran since the previous mark.
    void Mark(const char* phase) {
        const auto now = Clock::now();
        phases_ += fmt::format("{}{} {:.0f} ms", phases_.empty() ? "" : ", ", phase, Ms(last_, now));
        last_ = now;
    }
    void Report() {
        if (reported_) return;
        reported_ = true;
        Mark("game");
        tb::Log::Info("start-up: {:.0f} ms to the first farm frame ({})", Ms(start_, Clock::now()), phases_);
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Ms(Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    }
    Clock::time_point start_, last_;
    std::string phases_;
    bool reported_ = false;
};

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "tillbrook: %s\n", message.c_str());
    return code;
}

// Runs automation lines from a stream, one reply per line on stdout.
int RunAutomation(Automation& automation, std::istream& in, bool stopOnError) {
    std::string line;
    int failures = 0;
    while (!g_stop && !automation.quit() && std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;  // blank lines and comments
        const std::string reply = automation.Execute(line);
        std::cout << reply << '\n' << std::flush;
        if (reply.rfind("{\"ok\":false", 0) == 0) {
            ++failures;
            if (stopOnError) break;
        }
        // The game asked to end (the settings' quit button): leave as on quit.
        if (automation.game().failed() || automation.game().engine().quitRequested()) break;
    }
    return failures;
}

// The interactive game: one frame per display refresh until the player
// quits. With --frames the run is exactly that many frames of 1/60 s.
int RunWindowed(Automation& automation, Platform& platform, const Options& options) {
    using namespace std::chrono;
    tb::Window& window = *platform.window;
    tb::Input& input = *platform.input;
    auto last = steady_clock::now();
    int64_t frame = 0;
    FramePacer pacer;
    while (!g_stop) {
        Game& game = automation.game();
        tb::Engine& engine = game.engine();
        input.BeginFrame();
        bool quit = false;
        for (const tb::WindowEvent& e : window.PollEvents()) {
            switch (e.type) {
                case tb::WindowEventType::Quit: quit = true; break;
                case tb::WindowEventType::Paused: engine.SendApplicationPause(true); break;
                case tb::WindowEventType::Resumed: engine.SendApplicationPause(false); break;
                case tb::WindowEventType::Resized: break;
            }
        }
        if (quit || engine.quitRequested() || game.failed()) break;
        if (input.GetKeyDown(tb::Key::F11)) window.SetFullscreen(!window.IsFullscreen());
        // Pointer positions follow the window's shape (a resize, F11); the
        // canvas re-fits itself when the screen size it is given changes.
        input.SetScreenSize({float(window.Width()), float(window.Height())},
                            {float(window.DrawableWidth()), float(window.DrawableHeight())});

        const auto now = steady_clock::now();
        double dt = duration<double>(now - last).count();
        last = now;
        // Fixed frames for reproducible runs; real time otherwise, with long
        // stalls (a dragged window) cut so the game does not leap ahead.
        if (options.frames) {
            dt = Game::kFrame;
        } else {
            dt = std::clamp(dt, 0.0, 0.1);
        }
        game.SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
        // A player at the window closes the videos themselves; a fixed-frame
        // run has nobody there, so its videos play through on their own.
        if (!options.frames)
            if (auto* ads = engine.GetService<tb::SimulatedAdNetwork>()) ads->SetPolicy(tb::AdPolicy::Interactive);
        // Off screen with a fixed number of frames nobody sees a picture but
        // the last one (the screenshot): only that frame is drawn.
        if (options.offscreen && options.frames)
            if (tb::SceneView* view = game.view()) view->SetDrawsEveryFrame(frame + 1 >= *options.frames);
        engine.Step(dt);
        ++frame;
        if (options.frames && frame >= *options.frames) {
            if (!options.screenshotPath.empty()) {
                std::string error;
                if (!window.SaveScreenshot(options.screenshotPath, error)) return Fail(error);
                tb::Log::Info("screenshot saved to {}", options.screenshotPath);
            }
            break;
        }
        window.SwapBuffers();
        // Hold the frame-rate target whatever the display does (vsync off,
        // a 144 Hz screen); fixed-frame runs go as fast as they can.
        if (!options.frames) std::this_thread::sleep_until(pacer.NextFrameStart(steady_clock::now(), engine.targetFrameRate()));
    }
    return 0;
}

// The --frame-report table: where the wall time of the stepped frames went.
void PrintFrameReport(const tb::FrameTimings& t) {
    const double total = t.Total();
    const double frames = double(std::max<int64_t>(t.frames, 1));
    std::fprintf(stderr, "frame report: %lld frames, %.3f s of game time in %.3f s of stepping (%.0fx real time)\n",
                 static_cast<long long>(t.frames), t.gameSeconds, total, total > 0.0 ? t.gameSeconds / total : 0.0);
    std::fprintf(stderr, "  %-14s %10s %10s %7s\n", "part", "total ms", "us/frame", "share");
    for (size_t i = 0; i < t.seconds.size(); ++i) {
        const double s = t.seconds[i];
        std::fprintf(stderr, "  %-14s %10.2f %10.2f %6.1f%%\n", tb::FrameSectionName(tb::FrameSection(i)), s * 1e3,
                     s * 1e6 / frames, total > 0.0 ? 100.0 * s / total : 0.0);
    }
    std::fprintf(stderr, "  %-14s %10.2f %10.2f %6.1f%%\n", "frame", total * 1e3, total * 1e6 / frames, 100.0);
}

}  // namespace

int RunProgram(int argc, char** argv) {
    StartupTimer startup;
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tillbrook: %s\n\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("tillbrook 0.1.0");
        return 0;
    }
    if (!options.logLevel.empty()) {
        tb::LogLevel level;
        if (!tb::Log::ParseLevel(options.logLevel, level))
            return Fail("--log-level needs debug, info, warn, error or off", 2);
        tb::Log::SetLevel(level);
    }

    const std::filesystem::path savePath =
        options.savePath.empty() ? tb::DefaultSavePath() : std::filesystem::path(options.savePath);
    SaveBackups backups(savePath);
    if (options.SaveCommand()) {
        std::string message;
        int result = 0;
        if (options.listBackups) result = backups.ListCommand(message);
        else if (options.restore) result = backups.RestoreCommand(*options.restore, message);
        else if (!options.exportPath.empty()) result = backups.ExportCommand(options.exportPath, message);
        else result = backups.ImportCommand(options.importPath, message);
        std::fprintf(result == 0 ? stdout : stderr, "%s%s\n", result == 0 ? "" : "tillbrook: ", message.c_str());
        return result;
    }

    // Arguments naming files are checked before anything starts: a bad one
    // is a bad command line (exit 2), like an unknown option.
    std::string script;
    if (!options.scriptPath.empty()) {
        std::string why;
        if (!tb::ReadTextFile(options.scriptPath, script, why))
            return Fail("the script " + tb::Excerpt(options.scriptPath, 200) + " " + why, 2);
    }
    if (!options.screenshotPath.empty()) {
        const std::filesystem::path shot(options.screenshotPath);
        std::error_code ec;
        if (shot.has_parent_path() && !std::filesystem::is_directory(shot.parent_path(), ec))
            return Fail("--screenshot: the folder " + tb::Excerpt(shot.parent_path().string(), 200) +
                            " does not exist",
                        2);
    }

    Catalogue catalogue;
    if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error))
        return Fail("the game data is broken: " + error);
    startup.Mark("catalogue");

    // The picture first: without a display there is no point opening the save.
    std::unique_ptr<tb::Window> window;
    if (!options.headless) {
        window = std::make_unique<tb::Window>();
        tb::WindowConfig config;
        config.mode = options.offscreen ? tb::WindowMode::Offscreen : tb::WindowMode::Windowed;
        if (options.width > 0) {
            config.width = options.width;
            config.height = options.height;
        }
        if (!window->Open(config, error)) return Fail(error);
        startup.Mark("window");
    }
    tb::Renderer renderer(window ? tb::RendererBackend::OpenGL : tb::RendererBackend::Null);
    if (!renderer.Initialize(error)) return Fail("the renderer could not start: " + error);
    startup.Mark("shaders");
    std::vector<std::string> modelErrors;
    renderer.LoadModels(tb::Paths::AssetDir() / "models", modelErrors);
    if (!modelErrors.empty()) return Fail("a model file is broken: " + modelErrors.front());
    startup.Mark("models");
    tb::AnimationLibrary animations;
    std::vector<std::string> animationErrors;
    animations.LoadFolder(tb::Paths::AssetDir() / "anim", animationErrors);
    animations.CheckRequired(kControllersTheGameUses, tb::Paths::AssetDir() / "anim", animationErrors);
    if (!animationErrors.empty()) return Fail("an animation file is broken: " + animationErrors.front());
    startup.Mark("animations");
    tb::TextSystem text;
    if (!text.AddStandardFonts(error)) return Fail(error);
    startup.Mark("fonts");
    tb::TextSystemUiText uiText(text);
    Icons icons;
    if (!icons.Load(renderer, tb::Paths::AssetDir() / "models" / "icons" / "icons.json", error,
                    tb::Paths::GeneratedAssetDir() / "icons" / "atlas.bin"))
        return Fail("the icon table is broken: " + error);
    startup.Mark("icons");
    std::unique_ptr<tb::UiBatchAdapter> uiAdapter;
    if (window) uiAdapter = std::make_unique<tb::UiBatchAdapter>(renderer);
    tb::Input input;
    if (window) {
        input.SetScreenSize({float(window->Width()), float(window->Height())},
                            {float(window->DrawableWidth()), float(window->DrawableHeight())});
        window->SetEventSink([&input](const void* e) { input.FeedSdlEvent(e); });
    }
    tb::AudioDevice audio(tb::AudioDeviceOptions{.headless = options.headless});
    startup.Mark("sound");
    Platform platform{window.get(), &renderer, &input, &audio, &text, &uiText, &icons.sprites(), uiAdapter.get(),
                      &animations};
    tb::FrameTimings frameTimings;
    if (options.frameReport) platform.frameTimings = &frameTimings;

    // The gallery needs no save: it shows the art and nothing of the game.
    if (options.gallery) return RunGallery(platform, options);

    std::unique_ptr<tb::SqliteStore> store = tb::SqliteStore::Open(savePath, error);
    if (!store) {
        // A save that will not open is kept as it is; a good backup is offered.
        if (!tb::SqliteStore::InUse(savePath)) {
            const std::string hint =
                backups.NewestGoodBackupHint(options.savePath.empty() ? "" : " --save " + options.savePath);
            if (!hint.empty()) error += " " + hint;
        }
        return Fail(error);
    }
    tb::Log::Info("save file: {}", savePath.string());
    // A new save starts in the system's language; a save that holds a game
    // keeps the language it has always shown. A backup at every start of a
    // save that holds a game (a new one has nothing to keep yet).
    if (store->Keys().empty()) {
        const LanguageColumn first =
            LanguageManager::FirstLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
        store->SetInt(LanguageManager::kLanguageKey, int(first));
        store->CommitFrame();
    } else {
        std::string why;
        if (!backups.Write(*store, int64_t(std::time(nullptr)), why)) tb::Log::Warn("{}", why);
    }
    backups.SetStore(store.get());
    platform.backups = &backups;
    startup.Mark("save");

    // No SA_RESTART: a blocking read of the next command returns, so an
    // interrupted session still leaves as the game does on quit.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    tb::SystemClock clock;
    int code = 0;
    {
        Automation automation(*store, clock, catalogue, options.seed.value_or(0), &platform);
        automation.SetStopFlag(&g_stop);
        // After the scene view's own render hook, so the farm has been drawn.
        automation.game().engine().AddHook(tb::FramePhase::Render, [&startup, &automation] {
            if (automation.game().engine().scenes().GetSceneByBuildIndex(kFarmScene)) startup.Report();
        });
        if (options.control) {
            RunAutomation(automation, std::cin, false);
        } else if (!options.scriptPath.empty()) {
            std::istringstream lines(script);
            if (RunAutomation(automation, lines, true) > 0) code = 1;
        } else if (window) {
            code = RunWindowed(automation, platform, options);
        } else if (options.frames) {
            // Frame by frame, so that a stop request is seen at once.
            for (int64_t i = 0; i < *options.frames && !g_stop && !automation.game().failed() &&
                                !automation.game().engine().quitRequested();
                 ++i)
                automation.game().Frames(1);
        } else {
            // A headless game in real time until it is stopped.
            using namespace std::chrono;
            auto next = steady_clock::now();
            while (!g_stop && !automation.game().engine().quitRequested() && !automation.game().failed()) {
                automation.game().Frames(1);
                next += microseconds(16667);
                std::this_thread::sleep_until(next);
            }
        }
        const std::string failure = automation.game().engine().failure();
        automation.Shutdown();
        if (options.frameReport) PrintFrameReport(frameTimings);
        if (!failure.empty()) return Fail(failure);
    }
    // Stopped by a signal: saved as on quit; the exit code tells which one.
    if (g_stop && g_signal != 0) {
        tb::Log::Info("stopped by signal {}: the game was saved as on quit", int(g_signal));
        return 128 + int(g_signal);
    }
    return code;
}
