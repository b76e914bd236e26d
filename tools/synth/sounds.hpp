#pragma once
// The game's sound catalogue: every file the generator writes, by name, with what it is for.
#include <string_view>
#include <vector>

#include "../loudness/loudness.hpp"
#include "dsp.hpp"

namespace synth {

using loudness::Kind;

struct SoundRecipe {
    std::string_view name; // file name without extension
    Kind kind;             // decides the level it is made at and whether it is stored compressed
    bool loop;             // played repeating: the end runs on into the start
    std::string_view about;
    Sound (*make)();
};

[[nodiscard]] std::vector<SoundRecipe> engineSounds();  // three layers for each bike's engine
[[nodiscard]] std::vector<SoundRecipe> vehicleSounds(); // skids, surfaces, nitro, siren, wind
[[nodiscard]] std::vector<SoundRecipe> cueSounds();     // interface and outcome cues, impacts
[[nodiscard]] std::vector<SoundRecipe> worldSounds();   // water and the ambience of the level themes
[[nodiscard]] std::vector<SoundRecipe> musicSounds();   // menu and riding pieces of both chains

// Loop helpers shared by the recipe files. A loop buffer is exactly one period: its last sample
// is followed by its first.
[[nodiscard]] Buffer loopNoise(Rng& rng, std::size_t n);
// Smooth random curve in [0,1] through `points` random values, periodic over n samples.
[[nodiscard]] Buffer loopWobble(Rng& rng, std::size_t n, int points);

// Brings a finished sound to the level of its kind (loudness.hpp), keeping its true peak under
// the kind's ceiling with a soft knee where the level alone would not.
void fitLoudness(Sound& s, Kind kind, bool loop);

} // namespace synth
