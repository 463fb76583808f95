// The save's date-time text: any text either parses or is refused, and a
// parsed moment writes back to a text that parses to the same moment.
#include <string_view>

#include "FuzzTarget.h"
#include "platform/clock/DateTimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto moment = tb::ParseDateTime(text);
    if (!moment) return 0;
    const std::string written = tb::FormatDateTime(*moment);
    const auto again = tb::ParseDateTime(written);
    FUZZ_CHECK(again.has_value(), "a parsed moment writes a text that parses");
    FUZZ_CHECK(*again == *moment, "the same instant and offset after a round trip");
    FUZZ_CHECK(tb::FormatDateTime(*again) == written, "writing is stable");
    return 0;
}
