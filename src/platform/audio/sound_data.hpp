#pragma once
// Decoded sound: immutable sample data plus what a player needs to know about it. It comes from
// WAV or OGG files (any format libsndfile reads) or from samples made in code. The game holds
// sounds as AudioClip assets (clip.hpp); this plain value is what they carry and what the
// device plays.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rl {

enum class SampleFormat : std::uint8_t { Int16, Float32 };

class SoundData {
public:
    // Interleaved samples; channels must be 1 or 2 (what every OpenAL output plays). Throws
    // std::invalid_argument otherwise, or for a non-positive rate or a partial last frame.
    [[nodiscard]] static SoundData fromSamples(std::string name, int sampleRate, int channels,
                                               std::vector<std::int16_t> samples);
    [[nodiscard]] static SoundData fromSamples(std::string name, int sampleRate, int channels,
                                               std::vector<float> samples);
    // 16-bit (and narrower) integer files stay 16-bit; everything else (float, Vorbis, 24/32-bit)
    // is decoded to float. The name is the file name without its extension. On failure returns
    // nothing and, if `error` is given, says why.
    [[nodiscard]] static std::optional<SoundData> load(const std::filesystem::path& path,
                                                       std::string* error = nullptr);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] SampleFormat format() const { return format_; }
    [[nodiscard]] std::size_t frames() const;
    [[nodiscard]] double lengthSeconds() const;
    // Only the span matching format() holds data; the other is empty.
    [[nodiscard]] std::span<const std::int16_t> int16Samples() const { return int16_; }
    [[nodiscard]] std::span<const float> floatSamples() const { return float_; }
    // Distinct for every sound made (copies share it, as they share the content); players key
    // their uploaded buffers by it.
    [[nodiscard]] std::uint64_t id() const { return id_; }

private:
    SoundData() = default;
    static std::uint64_t nextId();
    static void check(int sampleRate, int channels, std::size_t samples);

    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    SampleFormat format_ = SampleFormat::Int16;
    std::vector<std::int16_t> int16_;
    std::vector<float> float_;
    std::uint64_t id_ = 0;
};

} // namespace rl
