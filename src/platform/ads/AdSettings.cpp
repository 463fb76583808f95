// Reading and validation of the ad settings.
#include "platform/ads/AdSettings.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Paths.h"

namespace tb {
namespace {

using Json = nlohmann::json;

// Collects the first problem as "<file>: ads.<field>: <what>".
class Checker {
public:
    // Both arguments are kept as references, so the file name and the error text must outlive the
    // checker.
    Checker(const std::string& file, std::string& error) : file_(file), error_(error) {}

    // The result is false in every case, so a check can report its problem and return in one
    // statement. An empty field name means the problem lies with the ads object itself.
    bool Fail(std::string_view field, const std::string& what) {
        error_ = field.empty() ? fmt::format("{}: ads: {}", file_, what)
                               : fmt::format("{}: ads.{}: {}", file_, field, what);
        return false;
    }

    // The pointer leads into the parsed document and is valid only while that document lives. On
    // null the error has already been written, so callers just return false.
    const Json* Member(const Json& ads, std::string_view field) {
        auto it = ads.find(std::string(field));
        if (it == ads.end()) {
            Fail(field, "missing");
            return nullptr;
        }
        return &*it;
    }

    bool Digits(const Json& ads, std::string_view field, size_t count, std::string& out) {
        const Json* v = Member(ads, field);
        if (!v) return false;
        if (!v->is_string()) return Fail(field, fmt::format("must be a text of {} decimal digits", count));
        const auto& s = v->get_ref<const std::string&>();
        // Both the length and the characters must fit: with a count of 7, "5100482" passes while
        // "510048" and "51004a2" fail. The value stays text, so leading zeros are kept.
        if (s.size() != count || s.find_first_not_of("0123456789") != std::string::npos)
            return Fail(field, fmt::format("\"{}\" is not {} decimal digits", s, count));
        out = s;
        return true;
    }

    bool Name(const Json& ads, std::string_view field, std::string& out) {
        const Json* v = Member(ads, field);
        if (!v) return false;
        if (!v->is_string()) return Fail(field, "must be a text");
        const auto& s = v->get_ref<const std::string&>();
        if (s.empty() || s.size() > 64) return Fail(field, "must be a text of 1 to 64 characters");
        out = s;
        return true;
    }

    // A number in [min, max]; `minOpen` excludes min itself.
    bool Number(const Json& ads, std::string_view field, double min, double max, bool minOpen, float& out) {
        const Json* v = Member(ads, field);
        if (!v) return false;
        if (!v->is_number()) return Fail(field, "must be a number");
        const double d = v->get<double>();
        // The range is checked in double, before the value is narrowed to float. With minOpen a
        // video length of 0 is refused, while a close delay of 0 is accepted.
        if (d < min || d > max || (minOpen && d == min))
            return Fail(field, fmt::format("{:g} is out of range ({}{:g} to {:g})", d,
                                           minOpen ? "above " : "", min, max));
        out = float(d);
        return true;
    }

private:
    const std::string& file_;
    std::string& error_;
};

// Must list every field that ParseAdSettings reads. A field that is read but not listed here would
// be refused as unknown whenever a file contains it.
constexpr std::string_view kFields[] = {"applicationId",       "applicationName",  "rewardSlotId",
                                        "fullScreenSlotId",    "loadLatency",      "fillRate",
                                        "rewardVideoLength",   "rewardCloseDelay", "fullScreenVideoLength",
                                        "fullScreenCloseDelay"};

}  // namespace

bool ParseAdSettings(std::string_view jsonText, const std::string& fileName, AdSettings& out,
                     std::string& error) {
    // Cleared first, so after a success the error text is empty.
    error.clear();
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
    // next check turns into an ordinary error.
    const Json root = Json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (root.is_discarded()) {
        error = fmt::format("{}: not valid JSON", fileName);
        return false;
    }
    Checker c(fileName, error);
    if (!root.is_object()) {
        error = fmt::format("{}: the file must hold a JSON object", fileName);
        return false;
    }
    auto adsIt = root.find("ads");
    if (adsIt == root.end()) return c.Fail("", "missing (the ad service's settings object)");
    const Json& ads = *adsIt;
    if (!ads.is_object()) return c.Fail("", "must be an object");
    // Unknown fields are refused before any value is read, so a misspelt name is reported as
    // unknown rather than as the missing field it was meant to be.
    for (const auto& [key, value] : ads.items()) {
        bool known = false;
        for (auto f : kFields) known = known || key == f;
        if (!known) return c.Fail(key, "unknown field");
    }

    // Values are gathered in a local object and reach the caller only after the last check, which
    // is how a failure leaves the output untouched. The defaults of AdSettings do not fill gaps
    // here, since every field is required.
    AdSettings s;
    constexpr double kLongest = 600.0;  // seconds; no video plays for more than ten minutes
    // The chain stops at the first failure, so its message is not overwritten by a later one. Each
    // video length must be read before its close delay, because the length just read is the
    // delay's upper limit: with a length of 15, a delay of 20 is refused.
    if (!c.Digits(ads, "applicationId", 7, s.applicationId) ||
        !c.Name(ads, "applicationName", s.applicationName) ||
        !c.Digits(ads, "rewardSlotId", 9, s.rewardSlotId) ||
        !c.Digits(ads, "fullScreenSlotId", 9, s.fullScreenSlotId) ||
        !c.Number(ads, "loadLatency", 0.0, 60.0, false, s.loadLatency) ||
        !c.Number(ads, "fillRate", 0.0, 1.0, false, s.fillRate) ||
        !c.Number(ads, "rewardVideoLength", 0.0, kLongest, true, s.rewardVideoLength) ||
        !c.Number(ads, "rewardCloseDelay", 0.0, s.rewardVideoLength, false, s.rewardCloseDelay) ||
        !c.Number(ads, "fullScreenVideoLength", 0.0, kLongest, true, s.fullScreenVideoLength) ||
        !c.Number(ads, "fullScreenCloseDelay", 0.0, s.fullScreenVideoLength, false, s.fullScreenCloseDelay))
        return false;
    // SimulatedAdNetwork::FinishLoad recognises a request of the wrong kind by its slot id alone,
    // which works only while the two ids differ.
    if (s.rewardSlotId == s.fullScreenSlotId)
        return c.Fail("fullScreenSlotId", "must differ from rewardSlotId");
    out = std::move(s);
    return true;
}

bool LoadAdSettings(const std::filesystem::path& file, AdSettings& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", file.generic_string());
        return false;
    }
    std::ostringstream text;
    // An empty file gives an empty text, which the parser then reports as not valid JSON.
    text << in.rdbuf();
    return ParseAdSettings(text.str(), file.generic_string(), out, error);
}

std::filesystem::path DefaultAdSettingsFile() {
    return Paths::AssetDir() / "data" / "config.json";
}

}  // namespace tb
