/*
 * Works out how many gems have built up over a period from a base rate and the owned earners'
 * rates, all per minute, counting at most kTimeMax seconds, and formats such numbers as text.
 */
#include "decoration/IdleIncome.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Meadowgate::DecoHouse {

IdleIncome IdleIncome::Compute(int periodSeconds, const std::vector<IdleEarner>& owned) {
    IdleIncome r;
    const int P = std::max(periodSeconds, 0);
    r.seconds = P;
    r.Income = kBaseIncome;
    float waiting = 0.0f;
    if (float(P) < kTimeMax) {
        r.fill = float(P) / kTimeMax;
        waiting = kBaseIncome * float(P) / 60.0f;
        for (const IdleEarner& k : owned) {
            const int E = std::clamp(k.secondsEarning, 0, P);
            // An idleGem of 3 over 40 seconds adds 2.
            waiting += k.idleGem * float(E) / 60.0f;
        }
    } else {
        r.full = true;
        r.fill = 1.0f;
        waiting = kTimeMax * kBaseIncome / 60.0f;
        for (const IdleEarner& k : owned) {
            const int E = std::clamp(k.secondsEarning, 0, P);
            // P - E: how long after the period began it started earning.
            const float F = kTimeMax - float(P - E);
            // Only the first kTimeMax seconds count: a piece that started 100 seconds in earns for
            // kTimeMax - 100, and one that started after the cap adds nothing.
            if (F > 0.0f) waiting += F * k.idleGem / 60.0f;
        }
    }
    for (const IdleEarner& k : owned) r.Income += k.idleGem;
    r.gem = waiting;
    return r;
}

std::string IdleIncome::GemText(float gem) {
    // Three decimals are kept: 1.23456 becomes 1.235, and the g format then drops trailing zeros.
    const double rounded = std::nearbyint(double(gem) * 1000.0) / 1000.0;
    return fmt::format("{:.7g}", rounded);
}

std::string IdleIncome::RateText(float income) { return fmt::format("{:.7g}", double(income)); }

}  // namespace Meadowgate::DecoHouse
