// Reusable voices of the synthesiser. Each adds one note or hit into a
// buffer at a start time in seconds; amplitudes are relative (clips are
// normalised at the end).
#pragma once
#include <initializer_list>

#include "Dsp.h"

namespace synth {

// Glockenspiel-like bar: inharmonic partials (1, 2.76, 5.4, 8.93) whose
// upper partials die first. `decay` is the fundamental's time constant.
void Glock(Buffer& buf, double start, double hz, double amp, double decay);

// Two-operator FM bell: modulator at `ratio` times the carrier, the
// modulation index falling faster than the level so the tone mellows.
void FmBell(Buffer& buf, double start, double hz, double amp, double decay, double ratio = 1.4,
            double index = 3.0);

// Plucked string (Karplus-Strong): a burst of soft noise in a tuned delay
// line with a damping average. `brightness` in (0, 1] colours the pluck.
void Pluck(Buffer& buf, double start, double hz, double amp, double seconds, double brightness, Rng& rng);

// Breathy flute: a near-sine with a little second and third harmonic,
// vibrato that sets in after the attack and breath noise around the tone.
void Flute(Buffer& buf, double start, double hz, double hold, double amp, Rng& rng);

// Soft FM brass for fanfares: brightness follows the envelope.
void Brass(Buffer& buf, double start, double hz, double hold, double amp);

// Band-passed noise burst with a quick attack and exponential decay.
void NoiseHit(Buffer& buf, double start, double bandHz, double q, double amp, double tau, Rng& rng);

// Pitched drop (a thump or a pop): a sine sliding exponentially from
// `fromHz` to `toHz` over `slide` seconds, decaying with `tau`.
void Drop(Buffer& buf, double start, double fromHz, double toHz, double slide, double amp, double tau);

// Struck metal: a set of inharmonic partials (ratios of `hz`) with
// decays that shorten as they rise, plus a noisy strike.
void Metal(Buffer& buf, double start, double hz, std::initializer_list<double> ratios, double amp, double tau,
           Rng& rng);

}  // namespace synth
