#pragma once
// Voices shared by the cues and the music: additive tones with envelopes, plucks, bells, drums.
#include "dsp.hpp"

#include <vector>

namespace synth {

struct Adsr {
    double attack = 0.01, decay = 0.1, sustain = 0.7, release = 0.1;
};
// Gain at time t of a note held for `held` seconds (release follows the hold).
[[nodiscard]] double envelopeAt(const Adsr& env, double t, double held);

// Harmonic amplitude tables.
[[nodiscard]] std::vector<double> sawHarmonics(int count);
[[nodiscard]] std::vector<double> squareHarmonics(int count);
[[nodiscard]] std::vector<double> triangleHarmonics(int count);

struct Tone {
    double hz = 440.0;
    double held = 0.5; // seconds before release
    std::vector<double> harmonics{1.0};
    Adsr env{};
    double vibratoHz = 0.0, vibratoDepth = 0.0; // depth in semitones
    double glideTo = 0.0;                       // end frequency of a linear glide over `held`, 0 = none
    double brightDecay = 0.0;                   // upper harmonics die faster (per second per harmonic)
};
// Renders the note including its release; harmonics beyond the band limit are skipped.
[[nodiscard]] Buffer render(const Tone& tone);

// Inharmonic struck-metal partials (bells, chimes, clangs).
[[nodiscard]] Buffer bell(double hz, double seconds, double decay);
[[nodiscard]] Buffer pluck(double hz, double seconds);
[[nodiscard]] Buffer kick();
[[nodiscard]] Buffer snare(Rng& rng);
[[nodiscard]] Buffer hat(Rng& rng, double seconds);
// Band-passed noise burst with exponential decay.
[[nodiscard]] Buffer noiseBurst(Rng& rng, double seconds, double decay, double hz, double q);

} // namespace synth
