#include "platform/audio/sound_data.hpp"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace rl {

std::uint64_t SoundData::nextId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

void SoundData::check(int sampleRate, int channels, std::size_t samples) {
    if (sampleRate <= 0) throw std::invalid_argument("sound data: sample rate must be positive");
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("sound data: only mono and stereo clips play");
    if (samples % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("sound data: sample count is not a whole number of frames");
}

SoundData SoundData::fromSamples(std::string name, int sampleRate, int channels,
                                 std::vector<std::int16_t> samples) {
    check(sampleRate, channels, samples.size());
    SoundData c;
    c.name_ = std::move(name);
    c.sampleRate_ = sampleRate;
    c.channels_ = channels;
    c.format_ = SampleFormat::Int16;
    c.int16_ = std::move(samples);
    c.id_ = nextId();
    return c;
}

SoundData SoundData::fromSamples(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    check(sampleRate, channels, samples.size());
    SoundData c;
    c.name_ = std::move(name);
    c.sampleRate_ = sampleRate;
    c.channels_ = channels;
    c.format_ = SampleFormat::Float32;
    c.float_ = std::move(samples);
    c.id_ = nextId();
    return c;
}

std::size_t SoundData::frames() const {
    if (channels_ == 0) return 0;
    const std::size_t n = format_ == SampleFormat::Int16 ? int16_.size() : float_.size();
    return n / static_cast<std::size_t>(channels_);
}

double SoundData::lengthSeconds() const {
    return sampleRate_ > 0 ? static_cast<double>(frames()) / sampleRate_ : 0.0;
}

namespace {
struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

bool keepsInt16(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        return true;
    default:
        return false;
    }
}
} // namespace

std::optional<SoundData> SoundData::load(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SoundData> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return fail(sf_strerror(nullptr));
    if (info.channels != 1 && info.channels != 2)
        return fail("has " + std::to_string(info.channels) + " channels; only mono and stereo play");
    if (info.samplerate <= 0 || info.frames < 0) return fail("has no valid sample rate or length");
    const auto total = static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels);
    const std::string name = path.stem().string();
    if (keepsInt16(info.format)) {
        std::vector<std::int16_t> samples(total);
        const sf_count_t got = sf_readf_short(file.get(), samples.data(), info.frames);
        samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) *
                       static_cast<std::size_t>(info.channels));
        return fromSamples(name, info.samplerate, info.channels, std::move(samples));
    }
    std::vector<float> samples(total);
    const sf_count_t got = sf_readf_float(file.get(), samples.data(), info.frames);
    samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) *
                   static_cast<std::size_t>(info.channels));
    return fromSamples(name, info.samplerate, info.channels, std::move(samples));
}

} // namespace rl
