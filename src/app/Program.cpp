#include "app/Program.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/Automation.h"
#include "app/Options.h"
#include "core/data/CatalogueLoader.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/clock/SystemClock.h"
#include "platform/store/SavePaths.h"
#include "platform/store/SqliteStore.h"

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
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (line[line.find_first_not_of(" \t")] == '#') continue;  // comments in scripts
        const std::string reply = automation.Execute(line);
        std::cout << reply << '\n' << std::flush;
        if (reply.rfind("{\"ok\":false", 0) == 0 || reply.find("\"ok\":false") != std::string::npos) {
            ++failures;
            if (stopOnError) break;
        }
        if (automation.game().failed()) break;
    }
    return failures;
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
    if (!options.headless) {
        return Fail("the game window is not built yet; run with --headless (see --help)");
    }

    Catalogue catalogue;
    if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error))
        return Fail("the game data is broken: " + error);

    const std::filesystem::path savePath = options.savePath.empty() ? tb::DefaultSavePath() : std::filesystem::path(options.savePath);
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
    Automation automation(*store, clock, catalogue, options.seed.value_or(0));
    int code = 0;
    if (options.control) {
        RunAutomation(automation, std::cin, false);
    } else if (!options.scriptPath.empty()) {
        std::ifstream script(options.scriptPath);
        if (!script) return Fail("cannot read the script " + options.scriptPath);
        if (RunAutomation(automation, script, true) > 0) code = 1;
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
    if (!failure.empty()) return Fail(failure);
    return code;
}
