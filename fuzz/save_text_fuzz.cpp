// The text forms of saved values (money, switches, map coordinates in keys,
// statuses): any stored text reads back or is refused, and whatever the game
// writes reads back as what it wrote. The first byte picks the form.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "core/PlayerPrefSave.h"
#include "farm/StatusField.h"

namespace {

void Money(std::string_view text) {
    const auto value = ParseMoneyText(text);
    if (!value) return;
    FUZZ_CHECK(std::isfinite(*value), "only finite money reads");
    const std::string written = MoneyText(*value);
    const auto again = ParseMoneyText(written);
    FUZZ_CHECK(again.has_value(), "written money reads back");
    // Fifteen significant digits are kept.
    FUZZ_CHECK(std::fabs(*again - *value) <= std::fabs(*value) * 1e-14, "money keeps its value");
    FUZZ_CHECK(MoneyText(*again) == written, "writing money is stable");
}

void Switch(std::string_view text) {
    const auto value = ParseBoolText(text);
    if (!value) return;
    FUZZ_CHECK(ParseBoolText(BoolText(*value)) == value, "a switch reads back");
}

void Coordinate(std::string_view bytes) {
    if (bytes.size() < sizeof(float)) return;
    float f;
    std::memcpy(&f, bytes.data(), sizeof f);
    if (!std::isnormal(f) && f != 0) return;  // no map point is infinite or subnormal
    const std::string text = PositionText(f);
    float back = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    FUZZ_CHECK(ec == std::errc() && end == text.data() + text.size(), "a coordinate text is a number");
    FUZZ_CHECK(std::fabs(back - f) <= std::fabs(f) * 1e-6f, "seven significant digits");
    FUZZ_CHECK(text.find(',') == std::string::npos, "'.' is the separator whatever the locale");
    FUZZ_CHECK(!(f == 0) || text == "0", "both zeros write \"0\"");
}

void Status(std::string_view text) {
    const auto value = ParseStatusText<StatusField>(text, kStatusFieldNames);
    FUZZ_CHECK(value.has_value() == !text.empty(), "only an empty status keeps the built-in one");
    if (!value) return;
    FUZZ_CHECK(
        ParseStatusText<StatusField>(StatusText(*value, kStatusFieldNames), kStatusFieldNames) == value,
        "a status reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            Money(rest);
            break;
        case 1:
            Switch(rest);
            break;
        case 2:
            Coordinate(rest);
            break;
        case 3:
            Status(rest);
            break;
    }
    return 0;
}
