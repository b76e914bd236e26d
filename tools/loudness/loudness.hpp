#pragma once
// Loudness as a listener hears it, measured the broadcast way: K-weighted, gated integrated
// loudness in LUFS and the true peak (4x oversampled) in dBTP. The sound generator uses it to set
// every sound's level, and the checker to prove the committed files stay in their band.
#include <span>
#include <string_view>
#include <vector>

namespace loudness {

using Channels = std::vector<std::vector<double>>; // one vector per channel, equal lengths

// What a sound is for decides its level (see bandFor).
enum class Kind { Cue, Loop, Engine, Music };
[[nodiscard]] std::string_view kindName(Kind k);
[[nodiscard]] bool kindFromName(std::string_view name, Kind& out);

// The level a kind of sound is made at, and how far a committed file may stray from it.
struct Band {
    double target;      // LUFS
    double tolerance;   // LU either side
    double maxTruePeak; // dBTP
};
[[nodiscard]] Band bandFor(Kind k);

// Integrated loudness over 400 ms blocks stepping by 100 ms, absolute gate -70 LUFS, relative
// gate 10 LU under the ungated mean. A loop is measured as it sounds repeating: blocks wrap
// round its end. A one-shot shorter than one block is measured as a single block of its own
// length, so the shortest clicks still get a number. Mono counts once (no dual-mono bonus).
// Returns -inf for silence.
[[nodiscard]] double integrated(const Channels& ch, int rate, bool loop);
// Highest absolute value of the signal reconstructed at 4x the sample rate, in dBFS (dBTP).
// A loop's reconstruction runs across its seam.
[[nodiscard]] double truePeakDb(const Channels& ch, bool loop);
[[nodiscard]] double samplePeakDb(const Channels& ch);

// Short-term loudness (3 s windows, 1 s apart) for a loudness range; used in the notes.
[[nodiscard]] std::vector<double> shortTerm(const Channels& ch, int rate, bool loop);

} // namespace loudness
