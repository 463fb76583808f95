// Amount and duration texts, offline time and payment steps.
#include "core/CurrencyManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/PlayerPrefSave.h"
#include "platform/base/Log.h"
#include "platform/clock/DateTimeText.h"

namespace {

// 1000^k as correctly rounded literals (pow() may be off by an ulp).
constexpr double kThousandPow[31] = {1e0,  1e3,  1e6,  1e9,  1e12, 1e15, 1e18, 1e21, 1e24, 1e27, 1e30,
                                     1e33, 1e36, 1e39, 1e42, 1e45, 1e48, 1e51, 1e54, 1e57, 1e60, 1e63,
                                     1e66, 1e69, 1e72, 1e75, 1e78, 1e81, 1e84, 1e87, 1e90};
// 1000^k / 10: dividing by it gives the one-decimal scaled value in one
// correctly rounded step, so ties such as 99950 / 100 = 999.5 stay exact.
constexpr double kThousandPowTenth[31] = {1e-1, 1e2,  1e5,  1e8,  1e11, 1e14, 1e17, 1e20, 1e23, 1e26, 1e29,
                                          1e32, 1e35, 1e38, 1e41, 1e44, 1e47, 1e50, 1e53, 1e56, 1e59, 1e62,
                                          1e65, 1e68, 1e71, 1e74, 1e77, 1e80, 1e83, 1e86, 1e89};

// C#-style "D2": at least two digits, the sign in front.
std::string D2(int value) {
    // Widened first, because negating the lowest int would overflow. The sign is written apart so
    // that it does not use up a digit: -5 gives "-05", not "-5".
    const long long v = value;
    return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v);
}

}  // namespace

// Finds the first unit that brings the amount below 1000 and shows one decimal under 100, none
// from there on. 2500000 is still 2500 in the first unit, so it becomes "2.5" with the second
// suffix. `format` may hold at most 30 suffixes, as entry i uses power i + 1 of the tables.
std::string CurrencyManager::Convert(double input) {
    if (!std::isfinite(input)) {
        tb::Log::Warn("Cannot show the amount {}; showing 0.", input);
        return "0";
    }
    // Negative amounts of any size end here too and get no suffix. The fraction is cut, not
    // rounded: 999.9 shows "999". The zero test keeps -0.5 from showing as "-0".
    if (input < 1000) {
        const double whole = std::trunc(input);
        return whole == 0 ? "0" : fmt::format("{:.0f}", whole);
    }
    for (size_t i = 0; i < format.size(); ++i) {
        const double a = input / kThousandPow[i + 1];
        if (a >= 1000) continue;
        if (a < 100) {
            // Tenths of the unit, ties to even (the default rounding mode).
            const auto tenths = static_cast<int64_t>(std::nearbyint(input / kThousandPowTenth[i + 1]));
            // A zero decimal is dropped: 3000 gives 30 tenths and shows "3". Ties go to even, so
            // 1250 is 12.5 tenths and shows "1.2".
            const std::string number = tenths % 10 == 0 ? fmt::format("{}", tenths / 10)
                                                        : fmt::format("{}.{}", tenths / 10, tenths % 10);
            return number + std::string(format[i]);
        }
        return fmt::format("{}{}", static_cast<int64_t>(std::nearbyint(a)), format[i]);
    }
    // Reached when even the last suffix leaves 1000 or more; the amount is then shown in units of
    // 1e90.
    const std::string text = MoneyText(input / kThousandPow[30]);
    tb::Log::Info("offline: {}", text);
    return text;
}

// Shows the largest unit and the one below it, dropping the rest: 3725 gives "1h 2m". A zero
// second unit is left out but its space stays, so 3600 gives "1h ".
std::string CurrencyManager::ConvertTime(int second) {
    const int d = second / 86400, h = second % 86400 / 3600, m = second % 3600 / 60, s = second % 60;
    if (second >= 86400) return fmt::format("{}d {}", d, h >= 1 ? fmt::format("{}h", h) : "");
    if (second % 86400 >= 3600) return fmt::format("{}h {}", h, m >= 1 ? fmt::format("{}m", m) : "");
    if (second % 3600 >= 60) return fmt::format("{}m {}", m, s >= 1 ? fmt::format("{}s", s) : "");
    return fmt::format("{}s", s);
}

// Clock style, with hours and days added only when reached: 90 gives "01:30", 3725 "01:02:05" and
// 90061 "01:01:01:01".
std::string CurrencyManager::ConvertTime2(int second) {
    const int d = second / 86400, h = second % 86400 / 3600, m = second % 3600 / 60, s = second % 60;
    if (second < 86400 && second % 86400 < 3600) return D2(m) + ":" + D2(s);
    if (second < 86400) return D2(h) + ":" + D2(m) + ":" + D2(s);
    return D2(d) + ":" + D2(h) + ":" + D2(m) + ":" + D2(s);
}

int CurrencyManager::Offline(const std::string& dateTime) {
    if (dateTime.empty()) return 0;
    tb::Clock* clock = tb::Clock::Current();
    if (!clock) {
        tb::Log::Warn("No clock is running; time away from '{}' counts as 0.", dateTime);
        return 0;
    }
    return Offline(dateTime, clock->Now());
}

int CurrencyManager::Offline(std::string_view dateTime, tb::DateTime now) {
    if (dateTime.empty()) return 0;
    const auto then = tb::ParseDateTime(dateTime);
    if (!then) {
        tb::Log::Warn("Saved date-time '{}' is not a moment; time away counts as 0.", dateTime);
        return 0;
    }
    // Whole seconds on both sides, so the difference is already whole.
    const int64_t seconds = tb::SecondsBetween(*then, now);
    // The difference keeps its sign and is not cut off at 0. Clamping stops a span of more than
    // about 68 years from wrapping when narrowed to int.
    return static_cast<int>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

// The step follows the amount due, or the money in hand when that is less. With 250 due, 1000 in
// hand gives 50, but 60 in hand gives 5.
double CurrencyManager::ReduceMoney(double moneyReduce, double totalMoney) {
    auto step = [](double amount) {
        if (amount <= 10) return 1.0;
        if (amount <= 100) return 5.0;
        if (amount <= 1000) return 50.0;
        if (amount <= 10000) return 500.0;
        return 5000.0;
    };
    if (moneyReduce <= totalMoney) return step(moneyReduce);
    // Needed because `step` returns 1 even for 0, which would take money from an empty purse.
    if (totalMoney <= 0) return 0.0;
    return step(totalMoney);
}
