// Settings of the ad service, read from the "ads" object of
// assets/data/config.json: the ids handed to the ad network (values of the
// build, not code) and the behaviour of the simulated network.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tb {

struct AdSettings {
    std::string applicationId = "5100482";       // 7 decimal digits
    std::string applicationName = "Tillbrook";   // short text
    std::string rewardSlotId = "951204871";      // 9 decimal digits
    std::string fullScreenSlotId = "951204872";  // 9 decimal digits, not the rewarded one

    // Simulated network.
    float loadLatency = 0.5f;            // seconds of game time from request to result
    float fillRate = 1.0f;               // share of load requests that get a video, 0..1
    float rewardVideoLength = 15.0f;     // seconds a rewarded video plays
    float rewardCloseDelay = 5.0f;       // seconds before a rewarded video can be closed (early: no reward)
    float fullScreenVideoLength = 5.0f;  // seconds a full-screen card stays up when not closed
    float fullScreenCloseDelay = 3.0f;   // seconds before the card can be closed
};

// The "ads" object of a config file's text. Errors name the file and the
// field: "assets/data/config.json: ads.fillRate: 1.5 is out of range (0 to 1)".
// On failure `out` is left untouched.
bool ParseAdSettings(std::string_view jsonText, const std::string& fileName, AdSettings& out,
                     std::string& error);
bool LoadAdSettings(const std::filesystem::path& file, AdSettings& out, std::string& error);

// assets/data/config.json of the running installation.
std::filesystem::path DefaultAdSettingsFile();

}  // namespace tb
