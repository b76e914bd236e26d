// Every sound leaves the generator at the loudness of its kind, so cues, loops, engines and music
// sit where the mix expects them without per-sound gain in the scenes.
#include <algorithm>
#include <cmath>

#include "sounds.hpp"

namespace synth {

namespace {

// Above the knee, peaks bend smoothly toward the ceiling and never pass it.
void softKnee(Sound& s, double ceiling) {
    const double knee = 0.6 * ceiling;
    for (Buffer& ch : s.channels)
        for (double& x : ch) {
            const double a = std::abs(x);
            if (a <= knee) continue;
            const double bent = knee + (ceiling - knee) * std::tanh((a - knee) / (ceiling - knee));
            x = std::copysign(bent, x);
        }
}

void scale(Sound& s, double g) {
    for (Buffer& ch : s.channels)
        for (double& x : ch)
            x *= g;
}

loudness::Channels channelsOf(const Sound& s) {
    return loudness::Channels(s.channels.begin(), s.channels.end());
}

} // namespace

void fitLoudness(Sound& s, Kind kind, bool loop) {
    const loudness::Band band = bandFor(kind);
    // A little under the ceiling, so the rounding to 16 bits or the codec cannot push it over.
    const double ceilingDb = band.maxTruePeak - 0.5;
    for (int pass = 0; pass < 40; ++pass) {
        const double lufs = loudness::integrated(channelsOf(s), s.rate, loop);
        if (!std::isfinite(lufs)) return;
        scale(s, std::pow(10.0, (band.target - lufs) / 20.0));
        const double peak = loudness::truePeakDb(channelsOf(s), loop);
        if (peak <= ceilingDb) {
            if (std::abs(band.target - lufs) < 0.05) return;
            continue;
        }
        // The knee works on samples; aim it a little lower so the true peak lands under the ceiling.
        softKnee(s, std::pow(10.0, (ceilingDb - 0.3) / 20.0));
    }
    // Whatever the passes left, never above the ceiling.
    const double peak = loudness::truePeakDb(channelsOf(s), loop);
    if (peak > ceilingDb) scale(s, std::pow(10.0, (ceilingDb - peak) / 20.0));
}

} // namespace synth
