// Farm work sounds: the unlock pop, the machine clank, three kinds of soil
// work and the watering-can pour loop.
#include <algorithm>
#include <cmath>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

// Crumbs of soil: short band-passed noise grains scattered between `from`
// and `to` seconds, denser early, fading with time.
void Crumbs(Buffer& b, Rng& rng, int count, double from, double to, double lowHz, double highHz, double amp) {
    for (int i = 0; i < count; ++i) {
        double t = from + (to - from) * std::pow(rng.Unit(), 1.5);
        double fade = std::exp(-(t - from) / (0.6 * (to - from)));
        NoiseHit(b, t, rng.Range(lowHz, highHz), 1.5, amp * rng.Range(0.4, 1.0) * fade,
                 rng.Range(0.002, 0.007), rng);
    }
}

// A burst of low-passed noise: the body of earth being moved.
void Earth(Buffer& b, Rng& rng, double start, double cutoff, double amp, double tau) {
    Biquad low;
    low.LowPass(cutoff, 0.7);
    Render(b, start, tau * 7,
           [&](double t) { return amp * Strike(t, 0.002, tau) * low.Process(rng.Noise()); });
}

// A scrape: noise in a band sliding down, roughened by a random flutter.
void Scrape(Buffer& b, Rng& rng, double start, double length, double fromHz, double toHz, double amp) {
    Biquad band;
    OnePole flutter(80);
    Render(b, start, length, [&](double t) {
        double k = t / length;
        band.BandPass(fromHz * std::pow(toHz / fromHz, k), 1.2);
        double rough = std::clamp(0.6 + 3.0 * flutter.LowPass(rng.Noise()), 0.0, 1.4);
        return amp * std::pow(Swell(t, length), 0.7) * rough * band.Process(rng.Noise());
    });
}

}  // namespace

Clip UnlockPop() {
    Rng rng(6);
    Buffer b;
    Drop(b, 0, 420, 110, 0.07, 1.0, 0.06);
    Earth(b, rng, 0, 900, 0.5, 0.05);
    const double pentatonic[6] = {96, 98, 100, 103, 105, 108};
    const double times[6] = {0.09, 0.15, 0.22, 0.30, 0.38, 0.47};
    for (int i = 0; i < 6; ++i)
        Glock(b, times[i], NoteHz(pentatonic[rng.Int(0, 6)]), 0.22 * (1.0 - 0.1 * i), 0.12);
    AddReverb(b, 0.3f, 0.6);
    return FinishOneShot(b, 0.85f);
}

Clip MachineClank() {
    Rng rng(7);
    Buffer b;
    Metal(b, 0, 310, {1.0, 1.47, 2.09, 2.56, 3.53, 4.71}, 1.0, 0.12, rng);
    Metal(b, 0.1, 290, {1.0, 1.47, 2.09, 2.56, 3.53, 4.71}, 0.55, 0.09, rng);
    Drop(b, 0, 140, 70, 0.05, 0.6, 0.07);
    Glock(b, 0.26, NoteHz(79), 0.6, 0.3);  // G5 and D6: the "ready" chime
    Glock(b, 0.26, NoteHz(86), 0.45, 0.28);
    FmBell(b, 0.26, NoteHz(91), 0.15, 0.25, 3.5, 1.5);
    AddReverb(b, 0.25f, 0.6);
    return FinishOneShot(b, 0.85f);
}

Clip SoilDig() {
    Rng rng(9);
    Buffer b;
    Drop(b, 0, 110, 60, 0.06, 0.8, 0.06);
    Earth(b, rng, 0, 1200, 0.7, 0.05);
    Crumbs(b, rng, 22, 0.03, 0.33, 700, 2600, 0.5);
    return FinishOneShot(b, 0.75f);
}

Clip SoilRustle() {
    Rng rng(10);
    Buffer b;
    Biquad bed;
    bed.BandPass(2000, 0.6);
    Render(b, 0, 0.46, [&](double t) { return 0.15 * Swell(t, 0.46) * bed.Process(rng.Noise()); });
    for (int i = 0; i < 70; ++i) {
        double t = rng.Range(0.02, 0.44);
        NoiseHit(b, t, rng.Range(1500, 4500), 1.5, 0.35 * rng.Range(0.3, 1.0) * Swell(t, 0.46),
                 rng.Range(0.003, 0.01), rng);
    }
    return FinishOneShot(b, 0.7f);
}

Clip SoilScoop() {
    Rng rng(11);
    Buffer b;
    Scrape(b, rng, 0.0, 0.15, 1700, 800, 1.0);
    Drop(b, 0.02, 150, 80, 0.05, 0.4, 0.05);
    Scrape(b, rng, 0.19, 0.15, 1500, 750, 0.8);
    Crumbs(b, rng, 10, 0.30, 0.42, 900, 3000, 0.35);
    return FinishOneShot(b, 0.75f);
}

Clip WateringPour() {
    Rng rng(14);
    const int length = Samples(2.4);
    const int overlap = Samples(0.3);

    // Stream bed: hissing water over a low splash, with a slow swell whose
    // period divides the loop and a random flutter.
    Buffer bed;
    Biquad hiss, splash, rumble;
    hiss.BandPass(1500, 0.6);
    splash.LowPass(500, 0.7);
    rumble.HighPass(150, 0.7);  // a can pours, it does not rumble
    PinkNoise pink(rng);
    OnePole flutter(12);
    Render(bed, 0, static_cast<double>(length + overlap) / kRate, [&](double t) {
        double swell = 1.0 + 0.15 * std::sin(kTwoPi * (5.0 / 2.4) * t);
        double wobble = std::clamp(1.0 + 4.0 * flutter.LowPass(rng.Noise()), 0.5, 1.5);
        return swell * wobble *
               (0.25 * hiss.Process(rng.Noise()) + 0.5 * rumble.Process(splash.Process(pink.Next())));
    });
    CrossfadeLoop(bed, length, overlap);

    // Bubbles: short rising sine chirps, about 45 a second.
    Buffer bubbles;
    for (double t = 0; t < 2.4; t += -std::log(1.0 - rng.Unit()) / 45.0) {
        double f0 = 700.0 * std::pow(2600.0 / 700.0, rng.Unit());
        double tau = rng.Range(0.004, 0.012);
        double amp = rng.Range(0.1, 0.35);
        Phasor phase;
        Render(bubbles, t, tau * 7, [&](double u) {
            double f = f0 * (1.0 + 0.6 * std::min(1.0, u / (3 * tau)));
            return amp * Strike(u, 0.0008, tau) * std::sin(kTwoPi * phase.Next(f));
        });
    }
    FoldLoop(bubbles, length);

    for (int i = 0; i < length; ++i) bed[i] += bubbles[i];
    return FinishLoop(bed, 0.7f);
}

}  // namespace synth
