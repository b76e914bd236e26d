// redline_synth <folder>: writes every game sound as a 16-bit mono WAV into <folder>.
// The output is a pure function of this program, so content/sounds can be checked against it.
#include "sounds.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    try {
        std::filesystem::create_directories(dir);
        for (const auto& group : {synth::vehicleSounds(), synth::cueSounds(), synth::musicSounds()})
            for (const synth::SoundRecipe& r : group) {
                const auto path = dir / (std::string(r.name) + ".wav");
                synth::writeWav(path, r.make());
                std::printf("%s\n", path.string().c_str());
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "redline_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
