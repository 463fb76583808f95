// Short forms of amounts and durations, time spent away, and the payment
// step of unlock points. Stateless.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"

class CurrencyManager {
public:
    CurrencyManager() = delete;

    // Suffix i stands for a factor of 1000^(i + 1).
    static constexpr std::array<std::string_view, 30> format{
        "K",  "M",  "B",  "T",  "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak",
        "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av", "aw", "ax", "ay", "az"};

    // 999 -> "999", 1250 -> "1.2K", 99950 -> "100K", 999999 -> "1000K",
    // 1e15 -> "1aa": one decimal below 100 of the unit, none from 100 up,
    // rounded half to even. Non-finite input gives "0" (logged).
    static std::string Convert(double input);
    // 125 -> "2m 5s", 3600 -> "1h ", 90061 -> "1d 1h".
    static std::string ConvertTime(int second);
    // 125 -> "02:05", 3600 -> "01:00:00", 90061 -> "01:01:01:01".
    static std::string ConvertTime2(int second);
    // Whole seconds from a saved date-time text until the clock's now:
    // 0 for "" or a text that is not a date-time (logged) or no clock;
    // negative for a moment in the future.
    static int Offline(const std::string& dateTime);
    static int Offline(std::string_view dateTime, tb::DateTime now);
    // The next payment step at an unlock point for the price still due
    // and the gold the player has: 0, 1, 5, 50, 500 or 5000.
    static double ReduceMoney(double moneyReduce, double totalMoney);
};
