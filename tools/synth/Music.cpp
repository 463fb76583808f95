// The background tune: twelve bars in F major at 100 beats a minute
// (28.8 s), a flute melody over a plucked-string arpeggio, a warm pad, a
// soft bass and light percussion. Bar 12 ends on the dominant so the loop
// falls back into bar 1; tails are folded onto the start so the seam is
// continuous.
#include <cmath>
#include <vector>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

constexpr double kBeat = 0.6;  // 100 bpm
constexpr double kBar = 4 * kBeat;
constexpr int kBars = 12;

struct Chord {
    int arp[4];  // arpeggio voicing, low to high (MIDI)
    int bass;    // root in the bass octave
};

// F, Am, Bb, F, Dm, Bb, Gm, C | F, Bb, Gm, C
const Chord F{{53, 60, 65, 69}, 41};
const Chord Am{{57, 64, 69, 72}, 45};
const Chord Bb{{58, 65, 70, 74}, 46};
const Chord Dm{{57, 62, 65, 69}, 38};
const Chord Gm{{55, 62, 67, 70}, 43};
const Chord C{{55, 60, 64, 67}, 36};
const Chord* const kProgression[kBars] = {&F, &Am, &Bb, &F, &Dm, &Bb, &Gm, &C, &F, &Bb, &Gm, &C};

struct Note {
    int midi;  // 0 = rest
    double beats;
};

// One phrase of notes per bar; each bar adds up to four beats.
const std::vector<Note> kMelody[kBars] = {
    {{69, 1}, {72, 1}, {77, 1.5}, {76, 0.5}},
    {{76, 1}, {72, 1}, {69, 2}},
    {{74, 1}, {77, 1}, {74, 1}, {70, 1}},
    {{72, 1.5}, {69, 0.5}, {65, 2}},
    {{69, 1}, {74, 1}, {77, 1}, {76, 1}},
    {{74, 1.5}, {72, 0.5}, {70, 1}, {74, 1}},
    {{70, 1}, {69, 1}, {67, 1}, {70, 1}},
    {{72, 1.5}, {70, 0.5}, {69, 1}, {67, 1}},
    {{0, 2}, {72, 1}, {77, 1}},
    {{74, 3}, {0, 1}},
    {{70, 1}, {74, 1}, {72, 1}, {70, 1}},
    {{72, 1}, {70, 1}, {67, 2}},
};

// Soft chord pad: two slightly detuned sine-rich voices per note.
void Pad(Buffer& b, double start, double hz, double hold, double amp) {
    Adsr env{0.4, 0.3, 0.8, 0.6};
    Rotor low(hz * 0.9983), high(hz * 1.0017);
    Render(b, start, env.End(hold), [&](double t) {
        double s = 0;
        for (Rotor* r : {&low, &high}) {
            double c = r->Cos(), v = r->Next();
            s += v + 0.3 * (2 * v * c) + 0.1 * v * (3 - 4 * v * v);  // sin p, sin 2p, sin 3p
        }
        return amp * env.At(t, hold) * s;
    });
}

void Bass(Buffer& b, double start, double hz, double hold, double amp) {
    Adsr env{0.01, 0.2, 0.6, 0.25};
    Rotor tone(hz);
    Render(b, start, env.End(hold), [&](double t) {
        double c = tone.Cos(), v = tone.Next();
        return amp * env.At(t, hold) * (v + 0.3 * (2 * v * c));
    });
}

}  // namespace

Clip MusicLoop() {
    Rng rng(100);
    const int length = Samples(kBars * kBar);
    Buffer band, lead, drums;

    static const int arpPattern[8] = {0, 1, 2, 1, 3, 1, 2, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = *kProgression[bar];
        double barStart = bar * kBar;
        for (int e = 0; e < 8; ++e) {
            double t = barStart + e * kBeat / 2 + rng.Range(0.0, 0.008);
            double accent = (e % 2 == 0 ? 1.0 : 0.8) * rng.Range(0.85, 1.0);
            Pluck(band, t, NoteHz(chord.arp[arpPattern[e]]), 0.28 * accent, 1.6, 0.45, rng);
        }
        for (int i = 1; i < 4; ++i) Pad(band, barStart, NoteHz(chord.arp[i]), kBar - 0.3, 0.035);
        Bass(band, barStart, NoteHz(chord.bass), 1.0, 0.35);
        Bass(band, barStart + 2 * kBeat, NoteHz(chord.bass), 1.0, 0.3);

        double at = barStart;
        for (const Note& n : kMelody[bar]) {
            if (n.midi) {
                Flute(lead, at, NoteHz(n.midi), n.beats * kBeat * 0.92, 0.32, rng);
                // In the second half bells double the tune an octave up.
                if (bar >= 8) Glock(lead, at, NoteHz(n.midi + 12), 0.08, 0.4);
            }
            at += n.beats * kBeat;
        }

        for (int e = 0; e < 8; ++e) {  // shaker on every eighth, leaning on the off-beats
            double t = barStart + e * kBeat / 2;
            NoiseHit(drums, t, 7000, 0.7, (e % 2 ? 0.09 : 0.05) * rng.Range(0.8, 1.0), 0.025, rng);
        }
        for (int beat = 0; beat < 4; ++beat) {
            double t = barStart + beat * kBeat;
            if (beat % 2 == 0)
                Drop(drums, t, 120, 50, 0.06, 0.35, 0.12);  // soft kick
            else
                NoiseHit(drums, t, 1800, 0.8, 0.12, 0.06, rng);  // brush
        }
    }

    AddEcho(lead, 1.5 * kBeat / 2, 0.3f, 0.25f);  // dotted-eighth echo on the tune
    Buffer mix;
    MixInto(mix, band, 0);
    MixInto(mix, lead, 0);
    MixInto(mix, drums, 0);
    AddReverb(mix, 0.22f, 2.0, 0.75, 0.45);
    FoldLoop(mix, length);
    return FinishLoop(mix, 0.8f);
}

}  // namespace synth
