#pragma once
// Decoded sound: immutable sample data plus what a player needs to know about it. It comes from
// WAV or OGG files (any format libsndfile reads) or from samples made in code. The game holds
// sounds as AudioClip assets (clip.hpp); this plain value is what they carry and what the
// device plays.
//
// Long sounds (music) are not decoded when loaded: such a sound keeps only its file, its format
// and its length, and the device decodes it bit by bit while it plays (SoundStream). A headless
// run, which plays nothing, never decodes them, and a level's pieces cost no memory until heard.
//
// The game's clips (the asset loader's) go one step further: short sounds too are only looked at
// when loaded (a deferred sound) and decoded by the player that first needs them, which keeps the
// samples it made of them (OpenAL's buffer) and drops its decoded copy. A scene names every cue and
// engine layer it might play; most are never heard in a ride, and headless none are.
//
// A file may hold more than the sound: an Ogg file whose comments carry LOOPSTART and LOOPLENGTH
// (frames) holds the sound at that place, with padding round it: the sound's end before it and
// its start again after it. The sound is exactly those frames, decoded or streamed. A lossy codec
// rebuilds the end and the start each with errors of their own, so going straight from the last
// frame to the first would step; instead the first kSeamFrames of the sound are faded in from
// the padding after the end (the codec's start as it follows the end), so every pass after the
// first begins where the previous one left off.
#include <cstdint>
#include <filesystem>
#include <memory>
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
    // Sounds of more samples than this (all channels) stream: about 12 s of mono or 6 s of stereo
    // at 44.1 kHz, more than any effect and less than any piece of music.
    static constexpr std::size_t kStreamAboveSamples = std::size_t{1} << 20;
    static constexpr std::size_t kSeamFrames = 2048;
    enum class Keep : std::uint8_t {
        Auto,     // long sounds stream, short ones are decoded
        Decoded,  // every sound decoded whole
        Deferred, // long sounds stream, short ones are deferred: decoded() when played
    };
    // The same, choosing what is decoded at once.
    [[nodiscard]] static std::optional<SoundData> load(const std::filesystem::path& path, Keep keep,
                                                       std::string* error = nullptr);

    // A streamed sound holds no samples: its spans are empty and SoundStream reads its file.
    [[nodiscard]] bool streamed() const { return !file_.empty() && !deferred_; }
    // A deferred sound holds no samples either (its format, rate, channels and length are known);
    // decoded() reads them from its file.
    [[nodiscard]] bool deferred() const { return deferred_; }
    // A deferred sound's samples, decoded now, under the same id; a copy of any other sound. Nothing
    // if its file cannot be read any more or no longer holds the sound it did when loaded.
    [[nodiscard]] std::optional<SoundData> decoded(std::string* error = nullptr) const;
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // The first frame of the sound within its file (nonzero for padded loops), and how many
    // frames of padding follow its end there.
    [[nodiscard]] std::size_t fileOffset() const { return fileOffset_; }
    [[nodiscard]] std::size_t filePadding() const { return filePadding_; }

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
    std::filesystem::path file_; // streamed and deferred sounds only
    std::size_t fileOffset_ = 0;
    std::size_t filePadding_ = 0;
    std::size_t fileFrames_ = 0;
    bool deferred_ = false;
};

// Reads a sound's frames in order as float, interleaved, from its file (streamed sounds) or its
// samples (decoded ones), going round to the start when asked to loop. One stream per player.
class SoundStream {
public:
    explicit SoundStream(const SoundData& sound);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] int channels() const { return channels_; }
    // Fills up to out.size() / channels() frames; returns the frames written. Without `loop` it
    // stops at the end of the sound and returns 0 from then on.
    std::size_t read(std::span<float> out, bool loop);
    void rewind();

    struct File;

private:
    std::size_t readFrom(float* out, std::size_t frames);
    void wrap();
    bool skip(std::size_t frames);
    SoundData sound_; // a streamed sound's copy holds no samples; a deferred one's is decoded
    std::unique_ptr<File> file_;
    std::size_t position_ = 0; // frames into the sound
    // A padded file's first frames, kept so that later passes can start with them faded in from
    // the padding (see SoundData); the file itself is read from just after them.
    std::vector<float> head_;
    std::size_t headFrames_ = 0;
    bool headBlended_ = false;
    int channels_ = 0;
    bool ok_ = false;
};

} // namespace rl
