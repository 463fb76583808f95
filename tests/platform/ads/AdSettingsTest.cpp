// The "ads" settings of config.json: the shipped file, and every kind of bad
// value reported with the file and the field.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/ads/AdSettings.h"

namespace {

using Json = nlohmann::json;

// Feeds configuration texts to the ad settings reader and checks either the values read or the
// exact error text. ValidConfig is the common base: it is parsed anew on every call, so a case can
// spoil one entry of its own copy and the error can only come from that change. The keys outside
// "ads" are there to show that the reader passes over them, while an unknown key inside "ads" is
// an error.
Json ValidConfig() {
    return Json::parse(R"({
      "default_Config_Time": 1.0,
      "someoneElsesKey": {"x": 1},
      "ads": {
        "applicationId": "1234567", "applicationName": "Farm",
        "rewardSlotId": "111111111", "fullScreenSlotId": "222222222",
        "loadLatency": 0.25, "fillRate": 0.8,
        "rewardVideoLength": 10, "rewardCloseDelay": 4,
        "fullScreenVideoLength": 6, "fullScreenCloseDelay": 2
      }})");
}

// Checks lengths and relations rather than values, so the shipped numbers can be tuned without
// touching the test.
TEST(AdSettingsTest, ShippedConfigHoldsValidSettings) {
    tb::AdSettings s;
    std::string error;
    ASSERT_TRUE(
        tb::LoadAdSettings(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data" / "config.json", s, error))
        << error;
    EXPECT_EQ(s.applicationId.size(), 7u);
    EXPECT_EQ(s.rewardSlotId.size(), 9u);
    EXPECT_NE(s.rewardSlotId, s.fullScreenSlotId);
    EXPECT_LE(s.rewardCloseDelay, s.rewardVideoLength);
}

TEST(AdSettingsTest, ReadsEveryFieldAndIgnoresOtherServicesKeys) {
    tb::AdSettings s;
    std::string error;
    ASSERT_TRUE(tb::ParseAdSettings(ValidConfig().dump(), "cfg.json", s, error)) << error;
    EXPECT_EQ(s.applicationId, "1234567");
    EXPECT_EQ(s.applicationName, "Farm");
    EXPECT_EQ(s.rewardSlotId, "111111111");
    EXPECT_EQ(s.fullScreenSlotId, "222222222");
    EXPECT_FLOAT_EQ(s.loadLatency, 0.25f);
    EXPECT_FLOAT_EQ(s.fillRate, 0.8f);
    EXPECT_FLOAT_EQ(s.rewardVideoLength, 10.0f);
    EXPECT_FLOAT_EQ(s.rewardCloseDelay, 4.0f);
    EXPECT_FLOAT_EQ(s.fullScreenVideoLength, 6.0f);
    EXPECT_FLOAT_EQ(s.fullScreenCloseDelay, 2.0f);
}

// One way to spoil a valid configuration, together with the error it must cause. The name only
// labels a failure.
struct BadCase {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;  // the whole expected message
};

TEST(AdSettingsTest, BadValuesNameTheFileAndTheField) {
    // Some limits depend on another field: the close delay of 7 is refused because that video
    // lasts 6, and the repeated slot id equals the base's rewardSlotId. The misspelt "fillrate" is
    // added beside the correct "fillRate", so the complaint is about the unknown name and not
    // about a missing field.
    const BadCase cases[] = {
        {"no ads object", [](Json& j) { j.erase("ads"); },
         "cfg.json: ads: missing (the ad service's settings object)"},
        {"ads not an object", [](Json& j) { j["ads"] = 3; }, "cfg.json: ads: must be an object"},
        {"short app id", [](Json& j) { j["ads"]["applicationId"] = "123456"; },
         "cfg.json: ads.applicationId: \"123456\" is not 7 decimal digits"},
        {"app id as a number", [](Json& j) { j["ads"]["applicationId"] = 1234567; },
         "cfg.json: ads.applicationId: must be a text of 7 decimal digits"},
        {"letter in a slot id", [](Json& j) { j["ads"]["rewardSlotId"] = "11111111a"; },
         "cfg.json: ads.rewardSlotId: \"11111111a\" is not 9 decimal digits"},
        {"same slot twice", [](Json& j) { j["ads"]["fullScreenSlotId"] = "111111111"; },
         "cfg.json: ads.fullScreenSlotId: must differ from rewardSlotId"},
        {"empty name", [](Json& j) { j["ads"]["applicationName"] = ""; },
         "cfg.json: ads.applicationName: must be a text of 1 to 64 characters"},
        {"fill above 1", [](Json& j) { j["ads"]["fillRate"] = 1.5; },
         "cfg.json: ads.fillRate: 1.5 is out of range (0 to 1)"},
        {"negative latency", [](Json& j) { j["ads"]["loadLatency"] = -1; },
         "cfg.json: ads.loadLatency: -1 is out of range (0 to 60)"},
        {"latency as text", [](Json& j) { j["ads"]["loadLatency"] = "1"; },
         "cfg.json: ads.loadLatency: must be a number"},
        {"zero-length video", [](Json& j) { j["ads"]["rewardVideoLength"] = 0; },
         "cfg.json: ads.rewardVideoLength: 0 is out of range (above 0 to 600)"},
        {"close after the end", [](Json& j) { j["ads"]["fullScreenCloseDelay"] = 7; },
         "cfg.json: ads.fullScreenCloseDelay: 7 is out of range (0 to 6)"},
        {"missing field", [](Json& j) { j["ads"].erase("rewardCloseDelay"); },
         "cfg.json: ads.rewardCloseDelay: missing"},
        {"misspelt field", [](Json& j) { j["ads"]["fillrate"] = 1; },
         "cfg.json: ads.fillrate: unknown field"},
    };
    for (const auto& c : cases) {
        Json j = ValidConfig();
        c.change(j);
        tb::AdSettings s;
        // A marker set before parsing. If it survives, a failed parse has left the caller's
        // settings alone, even when fields ahead of the bad one were valid.
        s.applicationName = "untouched";
        std::string error;
        EXPECT_FALSE(tb::ParseAdSettings(j.dump(), "cfg.json", s, error)) << c.name;
        // Compares the whole text, so a reworded message has to be changed in the table too.
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(s.applicationName, "untouched") << c.name;
    }
}

TEST(AdSettingsTest, UnreadableOrBrokenFilesAreReported) {
    tb::AdSettings s;
    std::string error;
    // The text breaks off after the key. The message carries no parser detail, which keeps it the
    // same whatever the JSON library reports.
    EXPECT_FALSE(tb::ParseAdSettings("{\"ads\": ", "cfg.json", s, error));
    EXPECT_EQ(error, "cfg.json: not valid JSON");
    // The same error string is used again, so the second message must replace the first, not be
    // added to it.
    EXPECT_FALSE(tb::LoadAdSettings("/nonexistent/config.json", s, error));
    EXPECT_EQ(error, "/nonexistent/config.json: cannot be read");
}

}  // namespace
