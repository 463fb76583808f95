// Building blocks of the sound synthesiser (see Dsp.h).
#include "Dsp.h"

#include <algorithm>

namespace synth {

// Level of a note t seconds after it starts, when it is let go at hold. The release fades from
// whatever level was reached by then: with attack 0.1 and hold 0.05 that is 0.5, and halfway
// through the release 0.5 * 0.25 = 0.125.
double Adsr::At(double t, double hold) const {
    auto held = [this](double u) {
        if (u < 0) return 0.0;
        // With an attack of zero this test fails for every u that gets here, so there is no
        // division by zero; the decay below works the same way.
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) {
            double k = u / decay;
            // Falls fast at first and flattens into the sustain level. With sustain 0.4, halfway
            // through the decay gives 1 - 0.6 * 0.75 = 0.55.
            return 1.0 - (1.0 - sustain) * (1.0 - (1.0 - k) * (1.0 - k));
        }
        return sustain;
    };
    if (t < hold) return held(t);
    double r = (t - hold) / release;
    if (r >= 1.0) return 0.0;
    return held(hold) * (1.0 - r) * (1.0 - r);
}

// Dividing by a0 here spares Process a division per sample. The memory z1_ and z2_ is left alone,
// so a filter can be retuned while it runs, as FormantVoice does.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

namespace {
// Keeps the angle w clear of 0 and pi, where its sine vanishes and the filter would lose its
// damping.
double ClampHz(double hz) {
    return std::clamp(hz, 10.0, 0.45 * kRate);
}
}  // namespace

// Passes a constant input at gain 1. q must be above zero here and in the two filters below, since
// it divides.
void Biquad::LowPass(double hz, double q) {
    double w = kTwoPi * ClampHz(hz) / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::HighPass(double hz, double q) {
    double w = kTwoPi * ClampHz(hz) / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

// The gain at the centre is 1 whatever q is, so a sharper band does not get louder.
void Biquad::BandPass(double hz, double q) {
    double w = kTwoPi * ClampHz(hz) / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
    Set(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

// The order matters: z1_ must take the old z2_ before z2_ is replaced.
float Biquad::Process(float x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

// Adds three smoothed copies of the same white noise, with slow to fast memory, plus some of the
// raw noise; together they tilt the spectrum towards the lows.
float PinkNoise::Next() {
    double w = rng_.Noise();
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return static_cast<float>((b0_ + b1_ + b2_ + w * 0.1848) * 0.25);
}

// The delay lengths, in samples, all differ so that the echoes do not pile up at one period.
// Feedback runs from 0.7 to 0.98, 0.84 for a room of 0.5, and stays below 1 so the tail dies out.
Reverb::Reverb(double roomSize, double damping) {
    static const int combLengths[4] = {1116, 1188, 1277, 1356};
    static const int allPassLengths[2] = {556, 441};
    for (int i = 0; i < 4; ++i) combs_[i].line.assign(combLengths[i], 0.0f);
    for (int i = 0; i < 2; ++i) allPasses_[i].line.assign(allPassLengths[i], 0.0f);
    feedback_ = static_cast<float>(0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0));
    damp_ = static_cast<float>(0.4 * std::clamp(damping, 0.0, 1.0));
}

float Reverb::Process(float x) {
    float sum = 0;
    for (Comb& c : combs_) {
        float out = c.line[c.pos];
        // Smoothing inside the feedback path makes high frequencies fade sooner than low ones.
        c.store = out * (1 - damp_) + c.store * damp_;
        c.line[c.pos] = x + c.store * feedback_;
        if (++c.pos == c.line.size()) c.pos = 0;
        sum += out;
    }
    // The combs add up side by side, but these run one after the other, thickening the echoes.
    for (AllPass& a : allPasses_) {
        float buffered = a.line[a.pos];
        float out = buffered - sum;
        a.line[a.pos] = sum + buffered * 0.5f;
        if (++a.pos == a.line.size()) a.pos = 0;
        sum = out;
    }
    // Four combs of feedback g add up to about 2/sqrt(1-g^2) times the
    // input level; scale back so `wet` means a level relative to the dry.
    return sum * 0.5f * std::sqrt(1.0f - feedback_ * feedback_);
}

// Rounds the saw's jump over one step dt on each side of the wrap. Both corrections bring the
// value to 0 at the wrap itself and vanish at distance dt, so they join the straight part
// smoothly.
float PolyBlepSaw(double phase, double dt) {
    double v = 2.0 * phase - 1.0;
    if (phase < dt) {
        double t = phase / dt;
        v -= t + t - t * t - 1.0;
    } else if (phase > 1.0 - dt) {
        double t = (phase - 1.0) / dt;
        v -= t * t + t + t + 1.0;
    }
    return static_cast<float>(v);
}

void MixInto(Buffer& dst, const Buffer& src, int offset, float gain) {
    if (offset < 0) offset = 0;
    if (dst.size() < src.size() + offset) dst.resize(src.size() + offset, 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[i + offset] += src[i] * gain;
}

// Silence is appended first to give the reverb room to ring; whatever still sounds after tail
// seconds is cut off.
void AddReverb(Buffer& buf, float wet, double tail, double roomSize, double damping) {
    buf.resize(buf.size() + Samples(tail), 0.0f);
    Reverb reverb(roomSize, damping);
    for (float& s : buf) {
        float dry = s;
        s = dry + wet * reverb.Process(dry);
    }
}

void AddEcho(Buffer& buf, double delay, float feedback, float wet) {
    int d = std::max(1, Samples(delay));
    // Counts the repeats until the echo is down to 1 percent, plus one: feedback 0.5 gives 7 + 1 =
    // 8. Feedback must be below 1, or the count has no meaning.
    int taps = static_cast<int>(std::ceil(std::log(0.01) / std::log(std::max(0.01f, feedback)))) + 1;
    size_t dryLength = buf.size();
    buf.resize(dryLength + static_cast<size_t>(d) * taps, 0.0f);
    Buffer echo(buf.size(), 0.0f);
    for (size_t i = d; i < buf.size(); ++i) {
        // Starting at i = d keeps i - d from wrapping below zero. buf stays dry until the last
        // loop, so the repeats come from echo alone.
        float in = i - d < dryLength ? buf[i - d] : 0.0f;
        echo[i] = in + feedback * echo[i - d];
    }
    for (size_t i = 0; i < buf.size(); ++i) buf[i] += wet * echo[i];
}

void RemoveDc(Buffer& buf) {
    OnePole rumble(20.0);
    for (float& s : buf) s = rumble.HighPass(s);
}

// The very first and last samples become exactly 0. Fades are limited to the buffer's length, and
// in a short buffer they may overlap and multiply.
void DeclickEdges(Buffer& buf, double fadeInSeconds, double fadeOutSeconds) {
    int in = std::min<int>(Samples(fadeInSeconds), buf.size());
    int out = std::min<int>(Samples(fadeOutSeconds), buf.size());
    for (int i = 0; i < in; ++i) buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
    for (int i = 0; i < out; ++i) {
        size_t at = buf.size() - 1 - i;
        buf[at] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
    }
}

// The limit is relative to the peak, so loudness does not matter. A silent buffer keeps at most
// keep seconds, and the buffer never grows.
void TrimTail(Buffer& buf, float threshold, double keep) {
    float limit = Peak(buf) * threshold;
    size_t last = 0;
    for (size_t i = 0; i < buf.size(); ++i)
        if (std::fabs(buf[i]) > limit) last = i;
    buf.resize(std::min(buf.size(), last + Samples(keep)));
}

// Adds what rings past the end onto the start, so a loop carries its own tail. With length 1000,
// sample 2300 lands on 300.
void FoldLoop(Buffer& buf, int length) {
    if (static_cast<int>(buf.size()) < length) buf.resize(length, 0.0f);
    for (size_t i = length; i < buf.size(); ++i) buf[i % length] += buf[i];
    buf.resize(length);
}

void CrossfadeLoop(Buffer& buf, int length, int overlap) {
    if (static_cast<int>(buf.size()) < length + overlap) buf.resize(length + overlap, 0.0f);
    for (int i = 0; i < overlap; ++i) {
        double a = 0.5 * kPi * (i + 0.5) / overlap;
        // The start fades in over the material that followed the loop's end, so playback runs on
        // across the seam. Sine and cosine squared add up to 1, which keeps the power even for
        // unrelated signals such as noise.
        buf[i] = static_cast<float>(buf[i] * std::sin(a) + buf[length + i] * std::cos(a));
    }
    buf.resize(length);
}

// Shifts all samples equally, so unlike the filter in RemoveDc it has no start-up transient to
// disturb a loop's seam.
void RemoveMean(Buffer& buf) {
    if (buf.empty()) return;
    double sum = 0;
    for (float s : buf) sum += s;
    float mean = static_cast<float>(sum / buf.size());
    for (float& s : buf) s -= mean;
}

void Normalise(Buffer& buf, float peak) {
    float p = Peak(buf);
    // A silent or empty buffer is left as it is, which avoids dividing by zero.
    if (p <= 0) return;
    float k = peak / p;
    for (float& s : buf) s *= k;
}

float Peak(const Buffer& buf) {
    float p = 0;
    for (float s : buf) p = std::max(p, std::fabs(s));
    return p;
}

float Rms(const Buffer& buf) {
    if (buf.empty()) return 0;
    double sum = 0;
    // Summing in double keeps small squares from being lost in a long buffer.
    for (float s : buf) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / buf.size()));
}

}  // namespace synth
