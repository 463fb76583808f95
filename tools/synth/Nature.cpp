// Nature loops: birds over a breeze (20 s) and rain (12 s). Continuous
// noise beds are cross-faded at the seam; scheduled events (bird calls,
// drops) are folded so their tails carry over the seam. Slow modulations
// use periods that divide the loop length.
#include <algorithm>
#include <cmath>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

// One whistled note gliding from `fromHz` to `toHz`.
void Whistle(Buffer& b, double start, double length, double fromHz, double toHz, double amp, double cutoff) {
    Phasor phase;
    OnePole distance(cutoff);
    Render(b, start, length, [&](double t) {
        double k = t / length;
        double f = fromHz + (toHz - fromHz) * k;
        double p = kTwoPi * phase.Next(f);
        double env = std::pow(Swell(t, length), 0.6);
        return distance.LowPass(static_cast<float>(amp * env * (std::sin(p) + 0.1 * std::sin(2 * p))));
    });
}

// Three kinds of bird: a falling "tee-oo", a fast trill and a rising
// "whit" repeated a few times.
void BirdCall(Buffer& b, double start, int kind, Rng& rng) {
    double amp = rng.Range(0.3, 1.0);
    double cutoff = rng.Range(3000, 12000);  // far birds sound duller
    double pitch = rng.Range(0.9, 1.12);
    switch (kind) {
        case 0:
            Whistle(b, start, 0.15, 3100 * pitch, 3350 * pitch, amp, cutoff);
            Whistle(b, start + 0.2, 0.25, 2800 * pitch, 2100 * pitch, amp * 0.9, cutoff);
            break;
        case 1: {
            int chirps = rng.Int(6, 10);
            for (int i = 0; i < chirps; ++i)
                Whistle(b, start + 0.055 * i, 0.035, 5200 * pitch, 3800 * pitch, amp * (1.0 - 0.05 * i),
                        cutoff);
            break;
        }
        default: {
            int repeats = rng.Int(2, 4);
            for (int i = 0; i < repeats; ++i)
                Whistle(b, start + 0.25 * i, 0.08, 2000 * pitch, 4200 * pitch, amp, cutoff);
            break;
        }
    }
}

double LoopSine(double t, double loop, int cycles, double phase = 0) {
    return std::sin(kTwoPi * cycles * t / loop + phase);
}

}  // namespace

Clip AmbienceLoop() {
    Rng rng(200);
    const double seconds = 20.0;
    const int length = Samples(seconds);
    const int overlap = Samples(1.0);

    Buffer breeze;
    PinkNoise pink(rng);
    Biquad low, leaves, rumble;
    leaves.BandPass(4000, 0.5);
    rumble.HighPass(80, 0.7);  // wind on a microphone, not on a meadow
    int step = 0;
    Render(breeze, 0, seconds + 1.0, [&](double t) {
        if (step++ % 32 == 0)
            low.LowPass(500 + 350 * LoopSine(t, seconds, 2) + 150 * LoopSine(t, seconds, 5, 1.0), 0.5);
        double gust = 0.6 + 0.25 * LoopSine(t, seconds, 3, 0.5) + 0.15 * LoopSine(t, seconds, 7);
        return gust * rumble.Process(low.Process(pink.Next())) +
               0.05 * gust * gust * leaves.Process(rng.Noise());
    });
    CrossfadeLoop(breeze, length, overlap);

    Buffer birds;
    double t = rng.Range(0.2, 0.8);
    while (t < seconds - 0.5) {
        BirdCall(birds, t, rng.Int(0, 3), rng);
        t += rng.Range(0.9, 2.4);
    }
    AddReverb(birds, 0.25f, 1.0, 0.6, 0.5);
    FoldLoop(birds, length);

    for (int i = 0; i < length; ++i) breeze[i] += 0.25f * birds[i];
    return FinishLoop(breeze, 0.6f);
}

Clip RainLoop() {
    Rng rng(300);
    const double seconds = 12.0;
    const int length = Samples(seconds);
    const int overlap = Samples(0.5);

    Buffer bed;
    PinkNoise pink(rng);
    Biquad hiss, rumble, floor, fizz;
    hiss.BandPass(2000, 0.5);
    rumble.LowPass(250, 0.7);
    floor.HighPass(60, 0.7);
    fizz.HighPass(5000, 0.7);
    Render(bed, 0, seconds + 0.5, [&](double t) {
        double swell = 1.0 + 0.08 * LoopSine(t, seconds, 3);
        float p = pink.Next();
        return swell * (0.5 * hiss.Process(p) + 0.6 * floor.Process(rumble.Process(p)) +
                        0.05 * fizz.Process(rng.Noise()));
    });
    CrossfadeLoop(bed, length, overlap);

    // Drops: many tiny ticks on leaves and roofs, a few plips into puddles.
    Buffer drops;
    for (double at = 0; at < seconds; at += -std::log(1.0 - rng.Unit()) / 350.0) {
        double band = 1500.0 * std::pow(3.3, rng.Unit());
        double amp = std::min(0.3, 0.05 * -std::log(1.0 - rng.Unit()));
        NoiseHit(drops, at, band, 3.0, amp, rng.Range(0.001, 0.004), rng);
    }
    for (double at = 0; at < seconds; at += -std::log(1.0 - rng.Unit()) / 6.0) {
        double f0 = rng.Range(900, 2200), amp = rng.Range(0.2, 0.4);
        Phasor phase;
        Render(drops, at, 0.06, [&](double u) {
            double f = f0 * (1.0 + 0.8 * std::min(1.0, u / 0.02));
            return amp * Strike(u, 0.0008, 0.008) * std::sin(kTwoPi * phase.Next(f));
        });
    }
    FoldLoop(drops, length);

    for (int i = 0; i < length; ++i) bed[i] += 1.5f * drops[i];
    return FinishLoop(bed, 0.7f);
}

}  // namespace synth
