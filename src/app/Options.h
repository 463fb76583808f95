// The command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    bool offscreen = false;
    bool control = false;
    bool help = false;
    bool version = false;
    bool gallery = false;  // every model and icon instead of the game
    std::optional<int> page;  // --page N: the gallery page to show (from 1), held still
    std::string savePath;    // empty: the default save file
    std::string scriptPath;  // --script FILE
    std::string screenshotPath;  // --screenshot PATH (after --frames N)
    std::optional<uint64_t> seed;
    std::optional<int64_t> frames;
    std::string logLevel;
    // --size WxH: the window's (or the offscreen picture's) size in window units.
    int width = 0;  // 0: the window's default shape
    int height = 0;
    bool frameReport = false;
    // Save copies (each does its one thing and exits): --backups lists,
    // --restore N puts backup N back, --export PATH / --import PATH copy the
    // save out and in.
    bool listBackups = false;
    std::optional<int> restore;
    std::string exportPath;
    std::string importPath;
    bool SaveCommand() const { return listBackups || restore || !exportPath.empty() || !importPath.empty(); }  // --frame-report: wall time per part of the frame, at exit
};

// Parses argv; on a bad command line returns false with a one-line reason.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();
