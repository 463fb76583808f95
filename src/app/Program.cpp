#include "app/Program.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/Automation.h"
#include "app/Gallery.h"
#include "app/Icons.h"
#include "app/Options.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/clock/SystemClock.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/scene/FrameTimings.h"
#include "platform/store/SavePaths.h"
#include "platform/store/SqliteStore.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/UiBatchAdapter.h"
#include "platform/ui/UiServices.h"
#include "platform/view/SceneView.h"
#include "platform/window/Window.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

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

    Catalogue catalogue;
    if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error))
        return Fail("the game data is broken: " + error);

    // The picture first: without a display there is no point opening the save.
    std::unique_ptr<tb::Window> window;
    if (!options.headless) {
        window = std::make_unique<tb::Window>();
        tb::WindowConfig config;
        config.mode = options.offscreen ? tb::WindowMode::Offscreen : tb::WindowMode::Windowed;
        if (!window->Open(config, error)) return Fail(error);
    }
    tb::Renderer renderer(window ? tb::RendererBackend::OpenGL : tb::RendererBackend::Null);
    if (!renderer.Initialize(error)) return Fail("the renderer could not start: " + error);
    std::vector<std::string> modelErrors;
    renderer.LoadModels(tb::Paths::AssetDir() / "models", modelErrors);
    if (!modelErrors.empty()) return Fail("a model file is broken: " + modelErrors.front());
    tb::AnimationLibrary animations;
    std::vector<std::string> animationErrors;
    animations.LoadFolder(tb::Paths::AssetDir() / "anim", animationErrors);
    if (!animationErrors.empty()) return Fail("an animation file is broken: " + animationErrors.front());
    tb::TextSystem text;
    if (!text.AddStandardFonts(error)) return Fail(error);
    tb::TextSystemUiText uiText(text);
    Icons icons;
    if (!icons.Load(renderer, tb::Paths::AssetDir() / "models" / "icons" / "icons.json", error))
        return Fail("the icon table is broken: " + error);
    std::unique_ptr<tb::UiBatchAdapter> uiAdapter;
    if (window) uiAdapter = std::make_unique<tb::UiBatchAdapter>(renderer);
    tb::Input input;
    if (window) {
        input.SetScreenSize({float(window->Width()), float(window->Height())},
                            {float(window->DrawableWidth()), float(window->DrawableHeight())});
        window->SetEventSink([&input](const void* e) { input.FeedSdlEvent(e); });
    }
    tb::AudioDevice audio(tb::AudioDeviceOptions{.headless = options.headless});
    Platform platform{window.get(), &renderer, &input, &audio, &text, &uiText, &icons.sprites(), uiAdapter.get(),
                      &animations};
    tb::FrameTimings frameTimings;
    if (options.frameReport) platform.frameTimings = &frameTimings;

    // The gallery needs no save: it shows the art and nothing of the game.
    if (options.gallery) return RunGallery(platform, options);

    const std::filesystem::path savePath =
        options.savePath.empty() ? tb::DefaultSavePath() : std::filesystem::path(options.savePath);
    std::unique_ptr<tb::SqliteStore> store = tb::SqliteStore::Open(savePath, error);
    if (!store) return Fail(error);
    tb::Log::Info("save file: {}", savePath.string());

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
        if (options.control) {
            RunAutomation(automation, std::cin, false);
        } else if (!options.scriptPath.empty()) {
            std::ifstream script(options.scriptPath);
            if (!script) return Fail("cannot read the script " + options.scriptPath);
            if (RunAutomation(automation, script, true) > 0) code = 1;
        } else if (window) {
            code = RunWindowed(automation, platform, options);
        } else if (options.frames) {
            automation.game().Frames(int(*options.frames));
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
    return code;
}
