#pragma once
// The game's sound catalogue: every file the generator writes, by name.
#include "dsp.hpp"

#include <string_view>
#include <vector>

namespace synth {

struct SoundRecipe {
    std::string_view name; // file name without ".wav"
    Buffer (*make)();
};

[[nodiscard]] std::vector<SoundRecipe> vehicleSounds(); // engine, skids, surfaces, nitro, siren, water
[[nodiscard]] std::vector<SoundRecipe> cueSounds();     // interface and outcome cues, impacts
[[nodiscard]] std::vector<SoundRecipe> musicSounds();   // menu and riding music loops

// Loop helpers shared by the recipe files. A loop buffer is exactly one period: its last sample
// is followed by its first.
[[nodiscard]] Buffer loopNoise(Rng& rng, std::size_t n);
// Smooth random curve in [0,1] through `points` random values, periodic over n samples.
[[nodiscard]] Buffer loopWobble(Rng& rng, std::size_t n, int points);

} // namespace synth
