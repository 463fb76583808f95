// The one text form of a moment in the save: local wall time followed by
// its UTC offset, "2026-12-23T05:02:52+01:00" ("+00:00" for UTC). Fixed and
// locale-independent; since every text carries its offset, differences
// between two texts are true seconds across daylight-saving changes and
// time-zone moves.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"

namespace tb {

// Years 0000 to 9999 only; a moment outside them gives a text that
// ParseDateTime refuses. An offset that is not whole minutes (historic
// local mean times) cannot be written, so such a moment is written as UTC.
std::string FormatDateTime(const DateTime& moment);

// Accepts exactly the form above (offset hours up to 18), or the same with
// "Z" in place of the offset; none for anything else: other separators,
// missing or extra characters, out-of-range fields, days past the month's
// end, leap seconds.
std::optional<DateTime> ParseDateTime(std::string_view text);

// Seconds from `from` to `to` (negative when `to` is earlier).
inline int64_t SecondsBetween(const DateTime& from, const DateTime& to) {
    return to.unixSeconds - from.unixSeconds;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace tb
