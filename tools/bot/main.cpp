// tillbrook_bot: plays a new game headless (a memory save, a fake clock)
// through the automation protocol for a number of game minutes and writes
// what happened:
//   tillbrook_bot [--minutes N] [--level N] [--seed N] [--report FILE] [--svg FILE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/Automation.h"
#include "app/Bot.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/base/Paths.h"
#include "platform/store/MemoryStore.h"

namespace {

// Accepts a number only when it fills the whole argument: "5x" stops at the x and an empty string
// moves nothing, so both fail. Both ends of the range are allowed, and NaN fails the comparisons.
// out is overwritten even when the result is false.
bool Number(const char* text, double min, double max, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out >= min && out <= max;
}

// The stream is closed before it is tested, because buffered text may only reach the disk then; a
// failed open also shows up in this one test.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    if (!f) {
        std::cerr << "tillbrook_bot: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BotOptions options;
    // A double holds every whole number up to 4294967295 exactly, so no seed in that range is
    // rounded; a fraction is dropped in the cast below.
    double seed = 1;
    std::string reportPath, svgPath;
    bool trace = false;  // every command and its reply (shortened) on stderr
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without its value, or with one out of range, matches no branch and ends in the
        // usage message with exit code 2.
        const bool hasValue = i + 1 < argc;
        double v = 0;
        if (arg == "--minutes" && hasValue && Number(argv[i + 1], 0, 100000, v)) {
            options.minutes = v;
        } else if (arg == "--level" && hasValue && Number(argv[i + 1], 0, 1000, v)) {
            options.stopLevel = int(v);
        } else if (arg == "--seed" && hasValue && Number(argv[i + 1], 0, 4294967295.0, v)) {
            seed = v;
        } else if (arg == "--trace") {
            trace = true;
            // Skips the ++i at the end of the loop, which steps over an option's value; --trace
            // has none.
            continue;
        } else if (arg == "--report" && hasValue) {
            reportPath = argv[i + 1];
        } else if (arg == "--svg" && hasValue) {
            svgPath = argv[i + 1];
        } else {
            std::cerr << "tillbrook_bot: bad argument '" << arg << "'\n"
                      << "usage: tillbrook_bot [--minutes N] [--level N] [--seed N] [--report FILE] [--svg FILE] [--trace]\n";
            return 2;
        }
        ++i;
    }
    Catalogue catalogue;
    std::string error;
    if (!LoadCatalogue(tb::Paths::AssetDir() / "data", catalogue, error)) {
        std::cerr << "tillbrook_bot: " << error << "\n";
        return 1;
    }
    // These locals are declared before automation, which is built on them, so they are destroyed
    // after it.
    tb::MemoryStore store;
    tb::FakeClock clock;
    tb::Input input;
    Platform platform;
    platform.input = &input;
    Automation automation(store, clock, catalogue, uint64_t(seed), &platform);
    Bot bot([&](const std::string& line) {
        std::string reply = automation.Execute(line);
        // Commands containing "state" or "ui" in quotes are left out of the trace. Only the
        // printed reply is cut to 200 characters; the bot gets all of it.
        if (trace && line.find("\"state\"") == std::string::npos && line.find("\"ui\"") == std::string::npos)
            std::cerr << line << " -> " << reply.substr(0, 200) << "\n";
        return reply;
    });
    const auto start = std::chrono::steady_clock::now();
    const BotReport& report = bot.Play(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The summary goes to stderr so that stdout carries nothing but the JSON when no report file
    // is given.
    std::fprintf(stderr, "tillbrook_bot: %.1f game minutes in %.1f s of real time, level %d\n", report.minutesPlayed,
                 seconds, report.levelMinutes.empty() ? 0 : report.levelMinutes.rbegin()->first);
    bool ok = true;
    // WriteFile stands before && ok so that the SVG is still attempted after the report has
    // failed; either failure makes the exit code 1.
    if (!reportPath.empty()) ok = WriteFile(reportPath, Bot::ReportJson(report)) && ok;
    if (!svgPath.empty()) ok = WriteFile(svgPath, Bot::CurveSvg(report)) && ok;
    if (reportPath.empty()) std::cout << Bot::ReportJson(report) << "\n";
    return ok ? 0 : 1;
}
