// The decoration room's idle gem income, as plain arithmetic over saved
// moments: a small base rate plus the rate of every owned decoration,
// earned over at most six hours since the period began (the last claim, or
// the first run). Once the period is full only decorations bought during
// it still add, each for the part of the six hours it was owned.
#pragma once
#include <string>
#include <vector>

namespace Meadowgate::DecoHouse {

struct IdleEarner {
    float idleGem = 0.0f;      // gems per minute
    int secondsEarning = 0;    // whole seconds since it started earning ("TimeIdleDeco")
};

struct IdleIncome {
    static constexpr float kBaseIncome = 0.05f;  // gems per minute of the bare room
    static constexpr float kTimeMax = 21600.0f;  // six hours: the longest period that earns

    float gem = 0.0f;     // gems waiting to be claimed
    float Income = 0.0f;  // gems per minute of the room now
    float fill = 0.0f;    // share of the period elapsed, 0..1
    bool full = false;    // the period is over
    int seconds = 0;      // seconds into the period (never below 0)

    // `periodSeconds`: whole seconds since "TimeTotalIdleDeco". A clock set
    // back makes a period or a decoration's time negative: it counts as 0,
    // and no decoration earns for longer than the period it belongs to.
    static IdleIncome Compute(int periodSeconds, const std::vector<IdleEarner>& owned);

    // Texts of the strip: "<earned>: 3" (three decimals at most, ties to
    // even), "(0.05<per minute>)" and the rate alone in general form.
    static std::string GemText(float gem);
    static std::string RateText(float income);
};

}  // namespace Meadowgate::DecoHouse
