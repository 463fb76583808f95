// Reusable voices of the synthesiser (see Instruments.h).
#include "Instruments.h"

#include <algorithm>
#include <vector>

namespace synth {

void Glock(Buffer& buf, double start, double hz, double amp, double decay) {
    static const double ratios[4] = {1.0, 2.76, 5.40, 8.93};
    static const double levels[4] = {1.0, 0.35, 0.14, 0.06};
    static const double decays[4] = {1.0, 0.45, 0.22, 0.12};
    std::vector<Rotor> partials;
    // Ratios ascend, so the partials dropped near the Nyquist limit are the last ones and index k
    // still matches levels and decays. At 4186 Hz, 2.76 gives 11553 Hz and stays, while 5.40 gives
    // 22604 Hz and goes.
    for (double r : ratios)
        if (hz * r < 0.45 * kRate) partials.emplace_back(hz * r);
    // Seven time constants bring the decay to about 0.0009 of its peak, so the cut at the end
    // makes no audible step.
    Render(buf, start, decay * 7.0, [&](double t) {
        double s = 0;
        for (size_t k = 0; k < partials.size(); ++k)
            s += levels[k] * Strike(t, 0.0015, decay * decays[k]) * partials[k].Next();
        return amp * s;
    });
}

void FmBell(Buffer& buf, double start, double hz, double amp, double decay, double ratio, double index) {
    Render(buf, start, decay * 7.0, [&](double t) {
        double env = Strike(t, 0.002, decay);
        // The index decays with roughly a third of the level's time constant, so the late tail is
        // almost a plain sine at hz.
        double mod = index * Strike(t, 0.002, decay * 0.35) * std::sin(kTwoPi * hz * ratio * t);
        return amp * env * std::sin(kTwoPi * hz * t + mod);
    });
}

void Pluck(Buffer& buf, double start, double hz, double amp, double seconds, double brightness, Rng& rng) {
    // The averaging filter delays by half a sample; the remaining fraction
    // of the period is read by linear interpolation to keep notes in tune.
    double period = kRate / hz - 0.5;
    // Interpolation reads whole and whole + 1 slots behind write, hence the two extra slots. At
    // 440 Hz the period is 99.73, whole is 99 and length is 101.
    int length = std::max(2, static_cast<int>(period) + 2);
    double frac = period - std::floor(period);
    int whole = static_cast<int>(period);
    std::vector<float> line(length, 0.0f);
    OnePole soften(200.0 + 6000.0 * brightness);
    for (int i = 0; i < length; ++i) line[i] = soften.LowPass(rng.Noise());
    // The averaging loop barely damps a constant offset, so one left in the burst would linger as
    // long as the note.
    double mean = 0;
    for (float v : line) mean += v;
    mean /= length;
    for (float& v : line) v -= static_cast<float>(mean);

    // Loss per period chosen so the note falls by 60 dB over `seconds`.
    double loss = std::pow(0.001, 1.0 / (seconds * hz));
    int write = 0;
    float previous = 0;
    Render(buf, start, seconds, [&](double t) {
        // Adding length keeps the operand of % from going negative. With length 101 and write 0,
        // the reads hit slots 2 and 1, and slot 1 is overwritten next, so both reads must precede
        // the write.
        int read0 = (write - whole + length) % length;
        int read1 = (read0 - 1 + length) % length;
        float delayed = static_cast<float>(line[read0] * (1.0 - frac) + line[read1] * frac);
        float out = static_cast<float>(loss * 0.5 * (delayed + previous));
        previous = delayed;
        write = (write + 1) % length;
        line[write] = out;
        // Strike mainly adds the 2 ms fade-in here; the decay comes from loss.
        return amp * out * Strike(t, 0.002, 10.0);
    });
}

void Flute(Buffer& buf, double start, double hz, double hold, double amp, Rng& rng) {
    Adsr env{0.06, 0.15, 0.75, 0.18};
    Phasor phase;
    Biquad breath;
    breath.BandPass(hz * 2.0, 1.5);
    double vibratoRate = 5.0 + rng.Range(-0.3, 0.3);
    Render(buf, start, env.End(hold), [&](double t) {
        // Vibrato is absent until 0.2 s and reaches its full 0.4 percent at 0.5 s.
        double depth = 0.004 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0);
        double f = hz * (1.0 + depth * std::sin(kTwoPi * vibratoRate * t));
        // Accumulated phase keeps the wave continuous while f changes. Its wrap at a full cycle is
        // harmless to the 2p and 3p terms because they are whole multiples.
        double p = kTwoPi * phase.Next(f);
        double tone = std::sin(p) + 0.22 * std::sin(2 * p) + 0.08 * std::sin(3 * p);
        double e = env.At(t, hold);
        double puff = 1.0 + 2.0 * Strike(t, 0.01, 0.05);  // breathier onset
        return amp * e * (tone + 0.10 * puff * breath.Process(rng.Noise()));
    });
}

void Brass(Buffer& buf, double start, double hz, double hold, double amp) {
    Adsr env{0.03, 0.12, 0.8, 0.25};
    Render(buf, start, env.End(hold), [&](double t) {
        double e = env.At(t, hold);
        double vib = 1.0 + 0.005 * std::clamp((t - 0.15) / 0.2, 0.0, 1.0) * std::sin(kTwoPi * 5.5 * t);
        double p = kTwoPi * hz * vib * t;
        // Modulator and carrier share p, so the sidebands fall on harmonics. At e = 0.8 the index
        // is 1.76.
        return amp * e * std::sin(p + 2.2 * e * std::sin(p));
    });
}

void NoiseHit(Buffer& buf, double start, double bandHz, double q, double amp, double tau, Rng& rng) {
    Biquad band;
    band.BandPass(bandHz, q);
    // The extra 2 ms outlasts the attack, so even the shortest tau gets its full decay. Each
    // sample draws from rng, so changing tau shifts later random values.
    Render(buf, start, tau * 7.0 + 0.002,
           [&](double t) { return amp * Strike(t, 0.0008, tau) * band.Process(rng.Noise()); });
}

void Drop(Buffer& buf, double start, double fromHz, double toHz, double slide, double amp, double tau) {
    Phasor phase;
    Render(buf, start, tau * 7.0 + 0.002, [&](double t) {
        double k = std::min(1.0, t / slide);
        // Equal times give equal pitch ratios: 120 to 50 Hz passes 77.5 Hz halfway, then holds 50
        // once k reaches 1.
        double f = fromHz * std::pow(toHz / fromHz, k);
        return amp * Strike(t, 0.001, tau) * std::sin(kTwoPi * phase.Next(f));
    });
}

void Metal(Buffer& buf, double start, double hz, std::initializer_list<double> ratios, double amp, double tau,
           Rng& rng) {
    std::vector<double> r(ratios);
    std::vector<double> phases;
    for (size_t i = 0; i < r.size(); ++i) phases.push_back(rng.Range(0, kTwoPi));
    Render(buf, start, tau * 7.0, [&](double t) {
        double s = 0;
        for (size_t k = 0; k < r.size(); ++k) {
            double f = hz * r[k];
            // Skipping inside the loop keeps k aligned with phases whatever order the ratios come
            // in.
            if (f > 0.45 * kRate) continue;
            s += Strike(t, 0.0005, tau / (1.0 + 0.35 * k)) * std::sin(kTwoPi * f * t + phases[k]) /
                 (1.0 + 0.3 * k);
        }
        return amp * s;
    });
    NoiseHit(buf, start, hz * 3.0, 1.2, amp * 0.6, 0.004, rng);
}

}  // namespace synth
