// Animal voices: three hen clucks and a cow's moo, each a band-limited
// sawtooth (plus breath) shaped by formant filters that move with time.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

// One resonance of the voice: the centre and sharpness of a band-pass filter, and the weight of
// its output in the sum.
struct Formant {
    double hz;
    double q;
    double gain;
};
using Formants = std::array<Formant, 3>;

// Moves each formant in a straight line from a to b. Clamping k lets callers pass a plain time
// ratio: before the move starts the result stays at a, and after it ends at b.
Formants Blend(const Formants& a, const Formants& b, double k) {
    k = std::clamp(k, 0.0, 1.0);
    Formants out;
    for (int i = 0; i < 3; ++i)
        out[i] = {a[i].hz + (b[i].hz - a[i].hz) * k, a[i].q + (b[i].q - a[i].q) * k,
                  a[i].gain + (b[i].gain - a[i].gain) * k};
    return out;
}

// A voiced sound: pitch, formants and level are functions of time.
void FormantVoice(Buffer& b, double start, double length, const std::function<double(double)>& pitch,
                  const std::function<Formants(double)>& formants, const std::function<double(double)>& level,
                  double breath, Rng& rng) {
    // Filter memory and phase carry over from sample to sample, and are local so that each voice
    // starts from rest.
    Biquad filters[3];
    Formants current{};
    Phasor phase;
    int step = 0;
    // The contours take t in seconds from the voice's own start, not from the start of the buffer.
    Render(b, start, length, [&](double t) {
        // step is 0 on the first sample, so the filters are set before they are first used.
        if (step++ % 16 == 0) {  // move the filters every 16 samples: smooth and cheap
            current = formants(t);
            for (int i = 0; i < 3; ++i) filters[i].BandPass(current[i].hz, current[i].q);
        }
        double f = pitch(t);
        double p = phase.Next(f);
        // f / kRate is the phase step per sample, which PolyBlepSaw needs to round off the jump.
        // Breath joins before the filters, so it takes on the same vowel as the tone.
        double source = PolyBlepSaw(p, f / kRate) + breath * rng.Noise();
        double out = 0;
        // The filters run side by side on the same source, so each gain sets its formant's level
        // independently.
        for (int i = 0; i < 3; ++i) out += current[i].gain * filters[i].Process(static_cast<float>(source));
        return level(t) * out;
    });
}

// One "buk": a short voiced burst whose pitch falls, with a throaty onset.
void Cluck(Buffer& b, double start, double f0, double length, Rng& rng) {
    const Formants buk{{{1000, 4, 1.0}, {2300, 5, 0.6}, {3300, 6, 0.3}}};
    // Pitch falls from 1.25 to 0.85 times f0: for 430 Hz, from 537.5 to 365.5 Hz. The last 10 ms
    // of the level ramp to zero so the burst ends without a click.
    FormantVoice(
        b, start, length, [=](double t) { return f0 * (1.25 - 0.4 * std::min(1.0, t / length)); },
        [&](double) { return buk; },
        [=](double t) { return Strike(t, 0.004, 0.3 * length) * std::min(1.0, (length - t) / 0.01); }, 0.35,
        rng);
    NoiseHit(b, start, 2500, 2.0, 0.25, 0.003, rng);
}

}  // namespace

Clip HenCluck1() {  // "buk-buk"
    // The fixed seed makes the clip repeatable. Both clucks draw from the same generator in turn,
    // so their noise differs and swapping the calls would change the sound.
    Rng rng(15);
    Buffer b;
    Cluck(b, 0.0, 430, 0.075, rng);
    Cluck(b, 0.13, 410, 0.07, rng);
    AddReverb(b, 0.08f, 0.2);
    return FinishOneShot(b, 0.8f);
}

Clip HenCluck2() {  // three quick, higher clucks
    Rng rng(16);
    Buffer b;
    Cluck(b, 0.0, 540, 0.06, rng);
    Cluck(b, 0.10, 520, 0.06, rng);
    // The last cluck is the highest and longest; 40 ms of silence separates it from the one
    // before.
    Cluck(b, 0.20, 560, 0.065, rng);
    AddReverb(b, 0.08f, 0.2);
    return FinishOneShot(b, 0.8f);
}

Clip HenCluck3() {  // "buk-buk-bagawk", lower
    Rng rng(17);
    Buffer b;
    Cluck(b, 0.0, 360, 0.075, rng);
    Cluck(b, 0.12, 350, 0.075, rng);
    const Formants closed{{{800, 4, 1.0}, {2000, 5, 0.5}, {3100, 6, 0.25}}};
    const Formants open{{{1200, 3.5, 1.0}, {2500, 5, 0.7}, {3500, 6, 0.3}}};
    const double length = 0.26;
    FormantVoice(
        b, 0.30, length,
        [](double t) {  // rise then fall: the "gawk"
            // The two slopes meet at 620 Hz at 0.09 s and end at 450 Hz at 0.26 s. The 0.17 is
            // length minus 0.09, so it must change along with length.
            return t < 0.09 ? 380.0 + (620.0 - 380.0) * (t / 0.09)
                            : 620.0 - (620.0 - 450.0) * ((t - 0.09) / 0.17);
        },
        [&](double t) { return Blend(closed, open, t / 0.1); },
        [=](double t) { return std::min(1.0, t / 0.01) * std::min(1.0, (length - t) / 0.06); }, 0.3, rng);
    AddReverb(b, 0.08f, 0.2);
    return FinishOneShot(b, 0.8f);
}

Clip CowMoo() {
    Rng rng(19);
    Buffer b;
    const double length = 1.5;
    // "mmm" -> "oo" -> "aw" -> "oo": the mouth opens and closes again.
    const Formants m{{{250, 3, 1.0}, {900, 4, 0.10}, {2200, 5, 0.05}}};
    const Formants oo{{{400, 4, 1.0}, {800, 5, 0.50}, {2300, 6, 0.15}}};
    const Formants aw{{{650, 4, 1.0}, {1050, 5, 0.60}, {2500, 6, 0.20}}};
    const Formants end{{{420, 4, 1.0}, {850, 5, 0.45}, {2300, 6, 0.12}}};
    // The level swells over 0.18 s and dies away over the last 0.3 s. The power 1.5 needs length -
    // t not to go negative, so t must not run past length.
    FormantVoice(
        b, 0, length,
        [](double t) {
            // A half cosine glides from 90 to 118 Hz, then a 4.5 Hz vibrato sways by 1.5 percent,
            // about 1.8 Hz either way, and the end sinks to 82 Hz.
            if (t < 0.25) return 90.0 + 28.0 * (0.5 - 0.5 * std::cos(kPi * t / 0.25));
            if (t < 1.1) return 118.0 * (1.0 + 0.015 * std::sin(kTwoPi * 4.5 * (t - 0.25)));
            return 118.0 - 36.0 * ((t - 1.1) / 0.4);
        },
        [&](double t) {
            // Each stretch starts from the shape the previous one reached, so the vowel never
            // jumps. The ratio is negative until 0.15 s, which Blend clamps to a pure m; the final
            // shape is reached at 1.3 s and held.
            if (t < 0.35) return Blend(m, oo, (t - 0.15) / 0.2);
            if (t < 0.8) return Blend(oo, aw, (t - 0.35) / 0.45);
            return Blend(aw, end, (t - 0.8) / 0.5);
        },
        [=](double t) { return std::min(1.0, t / 0.18) * std::min(1.0, std::pow((length - t) / 0.3, 1.5)); },
        0.05, rng);
    AddReverb(b, 0.12f, 0.4);
    return FinishOneShot(b, 0.85f);
}

}  // namespace synth
