// redline_synth <folder> [name]: writes every game sound (or just the one named) into <folder>:
// effects as 16-bit mono WAV, music as stereo Ogg Vorbis, and catalogue.tsv naming each file's
// kind for the loudness checker. The output is a pure function of this program, so content/sounds
// can be checked against it. Sounds are made side by side on a few threads; each one depends on
// nothing but its own recipe, so the bytes are the same however the work is shared out.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sounds.hpp"

namespace {

// Music quality: about 90 kbit/s for stereo at 44.1 kHz, clean enough for a game's music under
// its engines, and about 1 MB a minute.
constexpr double kMusicQuality = 0.2;

std::uint32_t serialFor(std::string_view name) {
    std::uint32_t h = 2166136261u; // FNV-1a
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::string fileOf(const synth::SoundRecipe& r) {
    return std::string(r.name) + (r.kind == synth::Kind::Music ? ".ogg" : ".wav");
}

void make(const synth::SoundRecipe& r, const std::filesystem::path& dir) {
    synth::Sound s = r.make();
    synth::fitLoudness(s, r.kind, r.loop);
    const auto path = dir / fileOf(r);
    if (r.kind == synth::Kind::Music)
        synth::writeOgg(path, s, kMusicQuality, serialFor(r.name), r.loop);
    else
        synth::writeWav(path, s);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [name]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string only = argc == 3 ? argv[2] : "";
    try {
        std::filesystem::create_directories(dir);
        std::vector<synth::SoundRecipe> recipes;
        for (const auto& group : {synth::engineSounds(), synth::vehicleSounds(), synth::cueSounds(),
                                  synth::worldSounds(), synth::musicSounds()})
            recipes.insert(recipes.end(), group.begin(), group.end());
        if (only.empty()) {
            std::ofstream catalogue(dir / "catalogue.tsv", std::ios::trunc);
            catalogue << "# file\tkind\tloop\tabout (written by redline_synth)\n";
            for (const synth::SoundRecipe& r : recipes)
                catalogue << fileOf(r) << '\t' << loudness::kindName(r.kind) << '\t' << (r.loop ? 1 : 0)
                          << '\t' << r.about << '\n';
            if (!catalogue) throw std::runtime_error("cannot write catalogue.tsv");
        } else {
            std::erase_if(recipes, [&](const synth::SoundRecipe& r) { return r.name != only; });
            if (recipes.empty()) throw std::runtime_error("no sound named " + only);
        }
        // The long pieces first, so no thread is left with one at the end.
        std::stable_sort(recipes.begin(), recipes.end(), [](const auto& a, const auto& b) {
            return (a.kind == synth::Kind::Music) > (b.kind == synth::Kind::Music);
        });
        std::atomic<std::size_t> next{0};
        std::mutex failMutex;
        std::string failure;
        auto work = [&] {
            for (std::size_t i = next++; i < recipes.size(); i = next++) {
                try {
                    make(recipes[i], dir);
                } catch (const std::exception& e) {
                    std::lock_guard lock(failMutex);
                    failure = e.what();
                }
            }
        };
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back(work);
        for (std::thread& t : pool)
            t.join();
        if (!failure.empty()) throw std::runtime_error(failure);
        for (const synth::SoundRecipe& r : recipes)
            std::printf("%s\n", (dir / fileOf(r)).string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "redline_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
