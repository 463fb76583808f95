// Formatting and strict parsing of date-time texts with plain calendar
// arithmetic: no locale, no time-zone database, no strptime or timegm.
#include "platform/clock/DateTimeText.h"

#include <fmt/format.h>

namespace tb {
namespace {

// Converts between a moment and its text by counting days. FormatDateTime adds the offset to the
// UTC seconds, splits the sum into a day number and a second of the day, and gets the date from
// CivilFromDays. ParseDateTime checks length, separators, digits and ranges in that order, then
// goes the other way through DaysFromCivil and takes the offset off again. No state is kept
// between calls.
constexpr int64_t kDay = 86400;

// Rounds towards minus infinity, where plain division rounds towards zero, so moments before 1970
// land in the right day: FloorDiv(-1, 86400) is 0 - 1 = -1, which leaves second 86399 of the day
// before.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads `count` ASCII digits at `at`; false if any is not a digit.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// Howard Hinnant's days_from_civil.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so a leap day is the last day of its year; January and February
    // count towards the year before.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0 for
    // March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections keep a leap day in its own year: day 1460 gives (1460 - 1) / 365 = 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int64_t(yoe) + era * 400 + (month <= 2);
}

std::string FormatDateTime(const DateTime& moment) {
    int32_t offset = moment.utcOffsetSeconds;
    if (offset % 60 != 0) offset = 0;
    const int64_t local = moment.unixSeconds + offset;
    const int64_t days = FloorDiv(local, kDay);
    const int64_t secondOfDay = local - days * kDay;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    const int32_t absOffset = offset < 0 ? -offset : offset;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", year, month, day,
                       secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, offset < 0 ? '-' : '+',
                       absOffset / 3600, absOffset / 60 % 60);
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    // 0123456789012345678901234
    // YYYY-MM-DDTHH:MM:SS+HH:MM   or   YYYY-MM-DDTHH:MM:SSZ
    const bool utc = text.size() == 20;
    // Only 20 or 25 characters pass, so the fixed indexes below stay inside the text.
    if (!utc && text.size() != 25) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
        return std::nullopt;
    // The month is checked before DaysInMonth uses it as a table index.
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > DaysInMonth(year, unsigned(month)) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    int32_t offset = 0;
    if (utc) {
        if (text[19] != 'Z') return std::nullopt;
    } else {
        const char sign = text[19];
        int offHours, offMinutes;
        if ((sign != '+' && sign != '-') || text[22] != ':' || !Digits(text, 20, 2, offHours) ||
            !Digits(text, 23, 2, offMinutes) || offHours > 18 || offMinutes > 59 ||
            (offHours == 18 && offMinutes))
            return std::nullopt;
        // The sign covers the minutes too: -03:30 gives -12600.
        offset = (offHours * 3600 + offMinutes * 60) * (sign == '-' ? -1 : 1);
    }
    const int64_t local =
        DaysFromCivil(year, unsigned(month), unsigned(day)) * kDay + hour * 3600 + minute * 60 + second;
    return DateTime{local - offset, offset};
}

}  // namespace tb
