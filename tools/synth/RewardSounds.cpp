// Reward sounds: coins jingling, the fortune wheel's ratchet and the
// "cha-ching" of a paid order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {

Clip CoinsJingle() {
    Rng rng(27);
    Buffer b;
    std::vector<double> times;
    // Raising the draw to 1.6 bunches the coins near the start and thins them out later: a draw of
    // 0.5 lands at 0.148 s, not 0.225 s.
    for (int i = 0; i < 16; ++i) times.push_back(0.45 * std::pow(rng.Unit(), 1.6));
    std::sort(times.begin(), times.end());
    // Later coins are scaled down as well, to 0.73 of their random level at 0.45 s.
    for (double t : times)
        Metal(b, t, rng.Range(2600, 4400), {1.0, 1.47, 2.09, 2.56}, rng.Range(0.3, 1.0) * (1.0 - 0.6 * t),
              rng.Range(0.04, 0.1), rng);
    AddReverb(b, 0.15f, 0.4);
    return FinishOneShot(b, 0.8f);
}

Clip WheelRatchet() {
    Rng rng(28);
    Buffer b;
    const double length = 1.6;
    // The pawl clicks 24 times a second at first, slowing to 9 as the
    // wheel's first push dies down.
    double turns = 0;
    int ticks = 0;
    const double dt = 0.001;
    for (double t = 0; t < length - 0.05; t += dt) {
        // The rate falls linearly, passing 16.5 at 0.75 s, and the min holds it at 9 from 1.5 s
        // onward.
        double rate = 24.0 - 15.0 * std::min(1.0, t / 1.5);
        turns += rate * dt;
        // turns integrates the rate and ticks is the next whole count to reach, so the first click
        // fires on the first pass. A step adds at most 0.024, so one click per step is enough.
        if (turns >= ticks) {
            double level = 0.8 + 0.2 * rng.Unit();
            double ping = ticks % 2 ? 1750.0 : 1900.0;
            NoiseHit(b, t, 3200, 2.0, 0.6 * level, 0.002, rng);
            Render(b, t, 0.05, [&](double u) {
                return 0.5 * level * Strike(u, 0.0004, 0.006) * std::sin(kTwoPi * ping * u);
            });
            Render(b, t, 0.06, [&](double u) {
                return 0.2 * level * Strike(u, 0.0005, 0.01) * std::sin(kTwoPi * 600 * u);
            });
            ++ticks;
        }
    }
    Biquad air;
    air.LowPass(400, 0.7);
    // The filter is captured by reference so its state carries from sample to sample.
    Render(b, 0, length, [&](double t) { return 0.15 * Swell(t, length) * air.Process(rng.Noise()); });
    return FinishOneShot(b, 0.75f);
}

Clip ChaChing() {
    Rng rng(29);
    Buffer b;
    for (int i = 0; i < 2; ++i) {  // the drawer's two "cha"s
        double t = 0.085 * i, level = i ? 0.7 : 1.0;
        NoiseHit(b, t, 5500, 0.7, 1.0 * level, 0.03, rng);
        NoiseHit(b, t, 2500, 1.0, 0.5 * level, 0.02, rng);
        Metal(b, t, 900, {1.0, 1.5, 2.3}, 0.3 * level, 0.03, rng);
    }
    // The ching starts at 0.17 s, one more 0.085 s step after the second cha, and its four layers
    // share that start so they fuse into one hit.
    Glock(b, 0.17, NoteHz(100), 0.8, 0.3);  // E7 over B6: the "ching"
    Glock(b, 0.17, NoteHz(95), 0.6, 0.3);
    FmBell(b, 0.17, NoteHz(100), 0.3, 0.35, 3.01, 1.2);
    Metal(b, 0.17, 3200, {1.0, 1.41, 2.2}, 0.3, 0.15, rng);
    AddReverb(b, 0.3f, 0.7);
    return FinishOneShot(b, 0.85f);
}

}  // namespace synth
