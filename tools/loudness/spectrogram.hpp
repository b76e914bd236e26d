#pragma once
// Pictures and numbers of a sound for the sound notes: a spectrogram (time across, frequency up
// on a log scale, level as colour) and the spectral figures the notes quote.
#include <filesystem>
#include <vector>

#include "loudness.hpp"

namespace loudness {

struct Spectrum {
    double centroidHz = 0; // the spectrum's centre of mass: where its weight lies
    double rolloffHz = 0;  // 90 % of the energy lies below this
    double lowShare = 0;   // share of the energy under 250 Hz
};
[[nodiscard]] Spectrum spectrumOf(const Channels& ch, int rate);

// Writes a width x height PNG; deterministic for the same sound.
void writeSpectrogram(const std::filesystem::path& png, const Channels& ch, int rate, int width, int height);

} // namespace loudness
