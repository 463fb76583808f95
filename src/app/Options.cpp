/*
 * Turns the command line into an Options value, or into a one-line error at the first problem
 * found. ParseOptions walks the arguments once, converting and range-checking numbers with
 * ParseNumber and ParseSize, and then checks which options may stand together. As combinations are
 * judged only after the walk, the order of the options does not decide whether they fit, and a
 * repeated option with a value keeps its last one. After a failure the Options may be partly
 * filled and should not be used.
 */
#include "app/Options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// --frames counts frames as a 32-bit game does; more (over a year of game
// time) is refused rather than cut.
constexpr int64_t kMaxFrames = 2'147'483'647;

// True only when the whole text is one number that fits T: std::from_chars stops at the first
// character it cannot use, so "12x" ends before the x and is refused. It takes no leading space or
// plus sign, and a minus only for signed types. After a false, out may be unset or hold the part
// that did parse.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "WxH" with two whole numbers from kMinSide to kMaxSide.
bool ParseSize(std::string_view text, int& width, int& height) {
    constexpr int kMinSide = 64;
    constexpr int kMaxSide = 8192;
    // "1080x2340" splits at index 4 into 1080 and 2340. A second x stays in the height part, where
    // ParseNumber refuses it; with the x at the very end the height is an empty text, refused as
    // well.
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    if (!ParseNumber(text.substr(0, x), width) || !ParseNumber(text.substr(x + 1), height)) return false;
    return width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide;
}

}  // namespace

// A string literal, so the caller must not free it. The frame limit in it is written by hand and
// has to follow kMaxFrames, as does the one in the --frames error.
const char* UsageText() {
    return "Usage: tillbrook [options]\n"
           "  (no options)        open the game window\n"
           "  --headless          run without a window (for automation, tests, benchmarks)\n"
           "  --offscreen         render without a display (screenshots)\n"
           "  --save PATH         use this save file instead of the default\n"
           "  --seed N            seed the game's randomness (a whole number)\n"
           "  --frames N          stop after N frames of 1/60 s (0 to 2147483647)\n"
           "  --control           read automation commands (JSON lines) on stdin\n"
           "  --script FILE       run the automation commands in FILE\n"
           "  --screenshot PATH   save a PNG of the last frame (with --frames N)\n"
           "  --size WxH          window or offscreen picture size, e.g. 1080x2340\n"
           "  --gallery           show every model and icon, page by page (arrow keys turn)\n"
           "  --page N            with --gallery: start on page N and stay there\n"
           "  --log-level LEVEL   debug, info, warn, error or off (default info)\n"
           "  --frame-report      at exit, print the wall time of each part of the frame\n"
           "  --backups           list the save's backups (newest first) with their level, gold and gems\n"
           "  --restore N         put backup N back; the save it replaces is moved aside, not deleted\n"
           "  --export PATH       copy the save to a new file PATH\n"
           "  --import PATH       make the save file PATH the save (checked first; the old one is moved aside)\n"
           "  --version           print the version\n"
           "  --help              print this help\n";
}

bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop does not
        // read it as an option. The text is not looked at: in "--save --headless" the path is
        // "--headless". When no argument is left it sets error and returns null, and the caller
        // only has to return false.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--offscreen") {
            out.offscreen = true;
        } else if (arg == "--control") {
            out.control = true;
        } else if (arg == "--gallery") {
            out.gallery = true;
        } else if (arg == "--page") {
            const char* v = value("a number");
            if (!v) return false;
            int page;
            if (!ParseNumber(v, page) || page < 1) {
                error = std::string("--page needs a page number from 1, not \"") + v + "\"";
                return false;
            }
            out.page = page;
        } else if (arg == "--help" || arg == "-h") {
            // Only noted here: parsing goes on, so a bad option after it still makes the whole
            // call fail.
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--save") {
            const char* v = value("a file path");
            if (!v) return false;
            // An empty savePath stands for the default file, so an explicit empty argument is
            // refused instead of quietly meaning that.
            if (!*v) {
                error = "--save needs a file path";
                return false;
            }
            out.savePath = v;
        } else if (arg == "--script") {
            const char* v = value("a file path");
            if (!v) return false;
            if (!*v) {
                error = "--script needs a file path";
                return false;
            }
            out.scriptPath = v;
        } else if (arg == "--screenshot") {
            const char* v = value("a file path");
            if (!v) return false;
            if (!*v) {
                error = "--screenshot needs a file path";
                return false;
            }
            out.screenshotPath = v;
        } else if (arg == "--seed") {
            const char* v = value("a number");
            if (!v) return false;
            uint64_t seed;
            // The unsigned type makes std::from_chars refuse a minus sign, so no range check is
            // needed.
            if (!ParseNumber(v, seed)) {
                error = std::string("--seed needs a whole non-negative number, not \"") + v + "\"";
                return false;
            }
            out.seed = seed;
        } else if (arg == "--frames") {
            const char* v = value("a number");
            if (!v) return false;
            int64_t frames;
            // Zero is allowed and still counts as given, because the checks below ask whether the
            // optional holds a value, not whether it is nonzero.
            if (!ParseNumber(v, frames) || frames < 0 || frames > kMaxFrames) {
                error = std::string("--frames needs a whole number from 0 to 2147483647, not \"") + v + "\"";
                return false;
            }
            out.frames = frames;
        } else if (arg == "--size") {
            const char* v = value("a size WxH");
            if (!v) return false;
            // An accepted side is at least 64, so in the checks below a width of 0 means that
            // --size was not given.
            if (!ParseSize(v, out.width, out.height)) {
                error = std::string("--size needs WIDTHxHEIGHT, each from 64 to 8192 (e.g. 1080x2340), not \"") + v +
                        "\"";
                return false;
            }
        } else if (arg == "--backups") {
            out.listBackups = true;
        } else if (arg == "--restore") {
            const char* v = value("a backup number (see --backups)");
            if (!v) return false;
            int n;
            if (!ParseNumber(v, n) || n < 1) {
                error = std::string("--restore needs a backup number from 1 (see --backups), not \"") + v + "\"";
                return false;
            }
            out.restore = n;
        } else if (arg == "--export" || arg == "--import") {
            const char* v = value("a file path");
            if (!v) return false;
            // Without this, an empty path would pass for an absent option and not be counted as a
            // save command below.
            if (!*v) {
                error = std::string(arg) + " needs a file path";
                return false;
            }
            (arg == "--export" ? out.exportPath : out.importPath) = v;
        } else if (arg == "--frame-report") {
            out.frameReport = true;
        } else if (arg == "--log-level") {
            const char* v = value("a level");
            if (!v) return false;
            out.logLevel = v;
        } else {
            error = "unknown option \"" + std::string(arg) + "\"";
            return false;
        }
    }
    // Counts the different commands, not their occurrences: --restore 2 given twice is one,
    // --backups with --restore 2 is two and refused.
    const int saveCommands = int(out.listBackups) + int(bool(out.restore)) + int(!out.exportPath.empty()) +
                             int(!out.importPath.empty());
    if (saveCommands > 1) {
        error = "--backups, --restore, --export and --import are used one at a time";
        return false;
    }
    if (saveCommands == 1 && (out.headless || out.offscreen || out.control || !out.scriptPath.empty() ||
                              out.gallery || out.frames || !out.screenshotPath.empty() || out.width)) {
        error = "--backups, --restore, --export and --import go only with --save (they do not start the game)";
        return false;
    }
    if (out.control && !out.scriptPath.empty()) {
        error = "--control and --script cannot be used together";
        return false;
    }
    if (out.headless && out.offscreen) {
        error = "--headless and --offscreen cannot be used together";
        return false;
    }
    if (!out.screenshotPath.empty() && (out.headless || !out.frames)) {
        error = "--screenshot needs --frames N and a picture (a window or --offscreen)";
        return false;
    }
    if (out.page && !out.gallery) {
        error = "--page goes with --gallery";
        return false;
    }
    if (out.gallery && (out.headless || out.control || !out.scriptPath.empty())) {
        error = "--gallery needs a picture and cannot be automated";
        return false;
    }
    // Automation runs without a window unless a picture was asked for.
    if ((out.control || !out.scriptPath.empty()) && !out.offscreen) out.headless = true;
    // Has to follow the line above, which may switch headless on: --control --size 800x600 is
    // refused here, and passes once --offscreen is added.
    if (out.width && out.headless) {
        error = "--size needs a picture (a window or --offscreen)";
        return false;
    }
    return true;
}
