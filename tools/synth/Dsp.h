// Signal-processing building blocks of the sound synthesiser: a seeded noise
// source, envelopes, filters, a small room reverb and the buffer operations
// that finish a clip (de-clicking, loop seams, normalising).
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

inline int Samples(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double NoteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Deterministic generator (xorshift64*): a clip sounds the same on every build.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // White noise sample in [-1, 1).
    float Noise() { return static_cast<float>(Unit() * 2.0 - 1.0); }
    int Int(int lo, int hiExclusive) { return lo + static_cast<int>(Unit() * (hiExclusive - lo)); }

private:
    uint64_t state_;
};

// Attack-decay-sustain-release envelope evaluated at time t for a note held
// for `hold` seconds (release starts at `hold`). Curves are shaped so that
// onsets are quick but never a step, which would click.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.2;

    double At(double t, double hold) const;
    // Time after which the envelope is silent.
    double End(double hold) const { return hold + release; }
};

// Exponential decay with a short linear attack: the shape of struck and
// plucked sounds.
inline double Strike(double t, double attack, double tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Raised-cosine window over [0, length]: a smooth swell and fall.
inline double Swell(double t, double length) {
    if (t <= 0 || t >= length) return 0;
    return 0.5 - 0.5 * std::cos(kTwoPi * t / length);
}

// Second-order filter (the usual cookbook biquad). Coefficients can be
// recomputed while running for sweeps; the state carries over.
class Biquad {
public:
    void LowPass(double hz, double q);
    void HighPass(double hz, double q);
    void BandPass(double hz, double q);  // constant 0 dB peak gain
    float Process(float x);
    void Reset() { z1_ = z2_ = 0; }

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// One-pole smoothing filter; HighPass returns the input minus the low part.
class OnePole {
public:
    explicit OnePole(double hz = 1000) { SetCutoff(hz); }
    void SetCutoff(double hz) { k_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
    float LowPass(float x) {
        y_ += k_ * (x - y_);
        return static_cast<float>(y_);
    }
    float HighPass(float x) { return x - LowPass(x); }

private:
    double k_ = 0;
    double y_ = 0;
};

// Pink-ish noise (Paul Kellet's economy filter): softer than white noise,
// the base of breeze and rain beds.
class PinkNoise {
public:
    explicit PinkNoise(Rng& rng) : rng_(rng) {}
    float Next();

private:
    Rng& rng_;
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

// Small room reverb: four damped comb filters in parallel and two all-pass
// diffusers in series. Returns only the wet signal.
class Reverb {
public:
    // roomSize in [0, 1] sets the comb feedback (tail length), damping in
    // [0, 1] darkens the tail.
    explicit Reverb(double roomSize = 0.7, double damping = 0.4);
    float Process(float x);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    Comb combs_[4];
    AllPass allPasses_[2];
    float feedback_;
    float damp_;
};

// Phase-accumulating oscillator for pitch glides: call Next with the
// current frequency every sample.
class Phasor {
public:
    double Next(double hz) {
        double p = phase_;
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return p;
    }

private:
    double phase_ = 0;
};

// Fixed-frequency sine oscillator by complex rotation: one multiply-add
// per sample instead of a sine call, exact enough for clips of seconds.
class Rotor {
public:
    explicit Rotor(double hz, double phase = 0)
        : c_(std::cos(phase)),
          s_(std::sin(phase)),
          dc_(std::cos(kTwoPi * hz / kRate)),
          ds_(std::sin(kTwoPi * hz / kRate)) {}
    // Returns sin(phase) and advances by one sample.
    double Next() {
        double out = s_;
        double c = c_ * dc_ - s_ * ds_;
        s_ = s_ * dc_ + c_ * ds_;
        c_ = c;
        return out;
    }
    double Cos() const { return c_; }

private:
    double c_, s_, dc_, ds_;
};

// Band-limited sawtooth (polyBLEP) for the formant voices.
float PolyBlepSaw(double phase, double increment);

// ---- buffer operations -------------------------------------------------

// Adds voice(t) for t from 0 to `length` seconds into `buf` from `start`
// seconds on, growing the buffer as needed. The voice is called once per
// sample in order, so it may keep filter state.
template <class Voice>
void Render(Buffer& buf, double start, double length, Voice&& voice) {
    const size_t first = static_cast<size_t>(Samples(start > 0 ? start : 0));
    const size_t count = static_cast<size_t>(Samples(length));
    if (buf.size() < first + count) buf.resize(first + count, 0.0f);
    for (size_t i = 0; i < count; ++i)
        buf[first + i] += static_cast<float>(voice(static_cast<double>(i) / kRate));
}

// Adds `src` into `dst` starting at sample `offset`, growing `dst` as needed.
void MixInto(Buffer& dst, const Buffer& src, int offset, float gain = 1.0f);

// Adds the room reverb of `buf` back into it at `wet` level; the buffer
// grows by `tail` seconds so the reverb can ring out.
void AddReverb(Buffer& buf, float wet, double tail, double roomSize = 0.7, double damping = 0.4);

// Feedback echo: repeats every `delay` seconds, each `feedback` quieter.
void AddEcho(Buffer& buf, double delay, float feedback, float wet);

// Removes any constant offset and rumble below ~20 Hz (one-shots).
void RemoveDc(Buffer& buf);

// Short fade-in and fade-out so that a one-shot starts and ends on silence.
void DeclickEdges(Buffer& buf, double fadeInSeconds, double fadeOutSeconds);

// Drops trailing near-silence (below `threshold` of the peak) after the
// sound has died out, keeping `keep` seconds of tail.
void TrimTail(Buffer& buf, float threshold, double keep);

// Loops built from scheduled events: everything rendered past `length`
// (release and reverb tails) is wrapped onto the start, so the clip is the
// steady state of endless repetition and its seam is continuous.
void FoldLoop(Buffer& buf, int length);

// Loops built from continuous noise: the `overlap` samples rendered past
// `length` are cross-faded (equal power) into the start.
void CrossfadeLoop(Buffer& buf, int length, int overlap);

// Subtracts the mean (keeps a loop periodic, unlike a running filter).
void RemoveMean(Buffer& buf);

// Scales so that the largest sample reaches `peak` (linear, below 1).
void Normalise(Buffer& buf, float peak);

float Peak(const Buffer& buf);
float Rms(const Buffer& buf);

}  // namespace synth
