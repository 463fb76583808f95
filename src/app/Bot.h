// A bot that plays the game through the automation protocol only: every
// move is one command line (walk_to, press, click, key, wait...) and every
// choice is made from the `state` snapshot, as a player sees the farm. It
// keeps a record of the run (game minutes per level, gold and gems each
// minute, what it bought) for the balance report and its curve.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct BotOptions {
    double minutes = 180.0;  // game minutes to play at most
    int stopLevel = 0;       // stop once this level is reached (0: play the whole time)
};

struct BotSample {
    double minute = 0.0;
    int level = 0;
    double gold = 0.0;
    double gem = 0.0;
};

struct BotPurchase {
    double minute = 0.0;
    std::string what;   // "lot HenHouse", "decoration Sofa 0", ...
    double price = 0.0;
    std::string money;  // "gold" or "gem"
};

struct BotReport {
    std::map<int, double> levelMinutes;  // game minute at which each level was first seen
    double tutorialMinute = -1.0;        // game minute the last tutorial mission ended (-1: never)
    std::vector<BotSample> samples;      // one a game minute
    std::vector<BotPurchase> purchases;
    std::map<std::string, int> used;     // facility kind -> times the bot used it
    double longestStallMinutes = 0.0;    // longest stretch with neither gold nor experience rising
    double minutesPlayed = 0.0;
    int lots = 0, lotsBought = 0;        // lots of the farm, and how many are bought at the end
    std::vector<std::string> unboughtLots;
    int restarts = 0;                    // times the farmer was shut in and the game started again
    std::vector<std::string> failures;   // commands the game refused that the bot did not expect
};

class Bot {
public:
    // `execute` runs one command line and returns its reply line.
    explicit Bot(std::function<std::string(const std::string&)> execute);

    // Plays from wherever the game is until the game minutes or the level
    // of `options` are reached.
    const BotReport& Play(const BotOptions& options);
    const BotReport& Report() const { return report_; }

    static std::string ReportJson(const BotReport& report);
    // Level against game minutes as a standalone SVG picture.
    static std::string CurveSvg(const BotReport& report);

private:
    struct Impl;
    std::function<std::string(const std::string&)> execute_;
    BotReport report_;
};
