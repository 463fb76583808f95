// Interface sounds: click, popup whooshes, purchase chime, currency
// shimmer, pickup bloop, coin tick and the level-up fanfare.
#include <cmath>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

// Band-passed noise whose centre slides from `fromHz` to `toHz`, over a soft
// tone sliding the same way; the envelope peaks at `peakAt` (0..1).
Buffer Whoosh(double fromHz, double toHz, double toneFrom, double toneTo, double peakAt, uint64_t seed) {
    Rng rng(seed);
    Buffer b;
    Biquad band, air;
    Phasor tone;
    const double length = 0.32;
    Render(b, 0, length, [&](double t) {
        double k = t / length;
        // The sweep is geometric, covering equal pitch intervals in equal time: 350 to 2800 Hz
        // passes about 990 Hz halfway. Both ends must be above zero.
        double f = fromHz * std::pow(toHz / fromHz, k);
        band.BandPass(f, 1.4);
        air.BandPass(f * 2.1, 2.0);
        // A quarter sine rises to 1 at peakAt, then a power curve falls from 1 to 0 at the end, so
        // the two halves meet without a jump.
        double env =
            k < peakAt ? std::sin(0.5 * kPi * k / peakAt) : std::pow((1.0 - k) / (1.0 - peakAt), 1.6);
        double tf = toneFrom * std::pow(toneTo / toneFrom, k);
        // One draw feeds both bands, so the upper one colours the same noise instead of adding a
        // second hiss.
        float n = rng.Noise();
        // The tone's frequency changes every sample, so its phase is accumulated; multiplying the
        // current frequency by t would bend the pitch wrongly.
        return env * (band.Process(n) + 0.35 * air.Process(n) + 0.10 * std::sin(kTwoPi * tone.Next(tf)));
    });
    AddReverb(b, 0.15f, 0.3);
    // Returned unfinished so a caller can still mix in layers before FinishOneShot, as OpenWhoosh
    // does.
    return b;
}

}  // namespace

Clip UiClick() {
    Rng rng(2);
    Buffer b;
    Render(b, 0, 0.08, [](double t) {
        return 1.00 * Strike(t, 0.0004, 0.006) * std::sin(kTwoPi * 1850 * t) +
               0.35 * Strike(t, 0.0004, 0.003) * std::sin(kTwoPi * 3900 * t) +
               0.45 * Strike(t, 0.0006, 0.014) * std::sin(kTwoPi * 720 * t);
    });
    NoiseHit(b, 0, 5000, 0.8, 0.6, 0.0015, rng);
    return FinishOneShot(b, 0.8f);
}

Clip CloseWhoosh() {
    return FinishOneShot(Whoosh(2800, 350, 600, 220, 0.22, 3), 0.7f);
}

Clip OpenWhoosh() {
    Buffer b = Whoosh(350, 2800, 220, 600, 0.65, 4);
    // The whoosh peaks at 0.65 of 0.32 s, about 0.21 s, so this note lands almost on the peak.
    Glock(b, 0.2, NoteHz(88), 0.12, 0.12);  // a small "tink" as the panel lands
    return FinishOneShot(b, 0.7f);
}

Clip PurchaseChime() {
    Buffer b;
    const double notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        Glock(b, 0.075 * i, NoteHz(notes[i]), i == 3 ? 1.0 : 0.8, i == 3 ? 0.32 : 0.2);
    // Starts with the fourth note, 3 * 0.075 = 0.225 s, at the same pitch, to thicken the final
    // C7.
    FmBell(b, 0.225, NoteHz(96), 0.25, 0.3, 2.0, 1.5);
    AddReverb(b, 0.25f, 0.6);
    return FinishOneShot(b, 0.85f);
}

Clip CurrencyShimmer() {
    Rng rng(8);
    Buffer b;
    const double notes[7] = {88, 91, 93, 96, 98, 100, 103};  // E6 pentatonic run up to G7
    for (int i = 0; i < 7; ++i) Glock(b, 0.055 * i, NoteHz(notes[i]), 0.55 * (1.0 - 0.05 * i), 0.18);
    Biquad high;
    high.HighPass(6000, 0.7);
    Render(b, 0, 0.8, [&](double t) {
        // The 0.15 s rise and 0.65 s fall add up to the 0.8 s rendered; a longer render would need
        // new numbers here to keep the base of the power from going negative.
        double env = t < 0.15 ? t / 0.15 : std::pow(1.0 - (t - 0.15) / 0.65, 2.0);
        // Swings between 0.1 and 1.0, so the hiss flickers 16 times a second without cutting out.
        double tremolo = 0.55 + 0.45 * std::sin(kTwoPi * 16 * t);
        return 0.12 * env * tremolo * high.Process(rng.Noise());
    });
    AddReverb(b, 0.35f, 0.7);
    return FinishOneShot(b, 0.8f);
}

Clip PickupBloop() {
    Buffer b;
    Phasor phase;
    Render(b, 0, 0.22, [&](double t) {
        // Climbs from 320 Hz to three times that, 960 Hz, by 0.11 s; the min then holds the pitch
        // while the sound dies away.
        double f = 320.0 * std::pow(3.0, std::min(1.0, t / 0.11));
        double p = kTwoPi * phase.Next(f);
        // Doubling the accumulated phase keeps the octave overtone locked to the glide.
        return Strike(t, 0.003, 0.07) * (std::sin(p) + 0.25 * std::sin(2 * p));
    });
    AddReverb(b, 0.12f, 0.25);
    return FinishOneShot(b, 0.8f);
}

Clip CoinTick() {
    Rng rng(21);
    Buffer b;
    Metal(b, 0, 2600, {1.0, 1.52, 2.34, 3.1}, 1.0, 0.045, rng);
    AddReverb(b, 0.1f, 0.15);
    return FinishOneShot(b, 0.6f);
}

Clip LevelUpFanfare() {
    Buffer b;
    const double run[3] = {72, 76, 79};  // C5 E5 G5
    for (int i = 0; i < 3; ++i) Brass(b, 0.12 * i, NoteHz(run[i]), 0.1, 0.6);
    const double chord[4] = {72, 76, 79, 84};
    for (double n : chord) Brass(b, 0.38, NoteHz(n), 1.0, 0.45);
    Drop(b, 0.38, 110, 55, 0.15, 0.8, 0.3);  // soft timpani under the chord
    const double sparkle[4] = {96, 100, 103, 108};
    // The sparkle enters 0.02 s after the chord and climbs in 0.08 s steps, its last note starting
    // at 0.64 s.
    for (int i = 0; i < 4; ++i) Glock(b, 0.40 + 0.08 * i, NoteHz(sparkle[i]), 0.25, 0.22);
    AddReverb(b, 0.3f, 0.9);
    return FinishOneShot(b, 0.85f);
}

}  // namespace synth
