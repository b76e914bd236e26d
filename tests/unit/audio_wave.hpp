#pragma once
// Test helpers for sound heard through OpenAL's wave-file output: tones to play, and the
// frequency analysis of what reached the file.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "platform/audio/sound_data.hpp"

namespace rl::audiotest {

namespace fs = std::filesystem;

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A whole number of cycles in one second, so the clip loops without a seam.
inline rl::SoundData sine(double hz, double seconds, int rate = 44100, float amp = 0.5f) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(
            std::lround(amp * 32767.0 * std::sin(kTwoPi * hz * static_cast<double>(i) / rate)));
    return rl::SoundData::fromSamples("sine", rate, 1, std::move(s));
}

inline fs::path tempDir() {
    return fs::temp_directory_path() / ("redline-audio-test-" + std::to_string(::getpid()));
}

// The test program's scratch files go when it ends.
struct TempDirCleanup {
    ~TempDirCleanup() {
        std::error_code ec;
        fs::remove_all(tempDir(), ec);
    }
};
inline TempDirCleanup tempDirCleanup;

inline fs::path tempPath(const std::string& name) {
    fs::create_directories(tempDir());
    return tempDir() / name;
}

struct Recording {
    int rate = 0;
    std::vector<float> samples; // first channel
};

inline Recording readWave(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    Recording r;
    if (!f) return r;
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    r.rate = info.samplerate;
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(info.channels))
        r.samples.push_back(all[i]);
    return r;
}

// Power of one frequency over a window (Goertzel), normalised so a full-scale sine gives ~0.25.
inline double power(const Recording& r, std::size_t from, std::size_t count, double hz) {
    const double w = kTwoPi * hz / r.rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < from + count && i < r.samples.size(); ++i) {
        const double s0 = r.samples[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    return (re * re + im * im) / (static_cast<double>(count) * count);
}

inline double zeroCrossingHz(const Recording& r, std::size_t from, std::size_t count) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < from + count && i < r.samples.size(); ++i)
        if ((r.samples[i - 1] < 0.0f) != (r.samples[i] < 0.0f)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(count) / r.rate);
}

inline std::size_t firstSound(const Recording& r) {
    for (std::size_t i = 0; i < r.samples.size(); ++i)
        if (std::abs(r.samples[i]) > 0.01f) return i;
    return r.samples.size();
}

} // namespace rl::audiotest
