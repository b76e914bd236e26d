#pragma once
// Small offline signal toolkit for the sound generator. Everything is double precision and
// deterministic: the same program writes the same bytes on every run.
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <span>
#include <vector>

namespace synth {

// Effects are mono at half CD rate: their energy lies below 10 kHz, and the engine layers are only
// ever played faster (pitch 1 and up), which lifts their band back to the full range. Music is
// stereo at CD rate, stored compressed (see writeOgg).
inline constexpr int kRate = 22050;
inline constexpr int kMusicRate = 44100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

[[nodiscard]] inline std::size_t samplesFor(double seconds, int rate = kRate) {
    return static_cast<std::size_t>(seconds * rate + 0.5);
}
[[nodiscard]] double midiToHz(double note);

// splitmix64: tiny, fast and identical everywhere (std:: distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    [[nodiscard]] double uniform(); // [0, 1)
    [[nodiscard]] double bipolar(); // [-1, 1)
private:
    std::uint64_t state_;
};

// RBJ biquad; coefficients may be changed while running (sweeps).
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };
    enum class Shelf { Low, High };
    Biquad(Kind kind, double hz, double q, int rate = kRate) : rate_(rate) { set(kind, hz, q); }
    void set(Kind kind, double hz, double q);
    // A peaking bell (gain in dB) at hz; q sets its width.
    void setPeak(double hz, double q, double gainDb);
    double process(double x);

private:
    int rate_ = kRate;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Filters a buffer that is one period of a loop: the filter first runs over the whole buffer to
// reach the steady state it would have after the previous pass, so the seam is inaudible.
void filterLoop(Buffer& buf, Biquad::Kind kind, double hz, double q = 0.7071, int rate = kRate);
void peakLoop(Buffer& buf, double hz, double q, double gainDb, int rate = kRate);
// Filters a one-shot from silence.
void filterOnce(Buffer& buf, Biquad::Kind kind, double hz, double q = 0.7071, int rate = kRate);

// Adds `src` into `dst` starting at sample `at`, wrapping around the end (loops) or dropping what
// falls past the end (one-shots).
void mixWrapped(Buffer& dst, std::span<const double> src, std::int64_t at, double gain = 1.0);
void mixClipped(Buffer& dst, std::span<const double> src, std::int64_t at, double gain = 1.0);

void normalize(Buffer& buf, double peak);
void removeDc(Buffer& buf);
// Short fades at both ends of a one-shot so that it never starts or stops with a click.
void fadeEdges(Buffer& buf, double inSeconds, double outSeconds);

// A finished sound: one buffer per channel (1 or 2), all of one length, at `rate`.
struct Sound {
    int rate = kRate;
    std::vector<Buffer> channels;
    [[nodiscard]] std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    [[nodiscard]] double seconds() const { return static_cast<double>(frames()) / rate; }
};
[[nodiscard]] inline Sound mono(Buffer b) {
    return Sound{kRate, {std::move(b)}};
}

// 16-bit PCM, written byte by byte (little endian) so the output never depends on the host.
void writeWav(const std::filesystem::path& path, const Sound& sound);
// Ogg Vorbis at the given quality (-0.1 .. 1). The stream's serial number comes from `serial`
// rather than a clock, so the same sound always encodes to the same bytes. A loop is stored with
// kLoopPadding frames of its own end before it and of its start after it, and the comment tags
// LOOPSTART (first frame of the piece in the file) and LOOPLENGTH (its frames).
inline constexpr std::size_t kLoopPadding = 4096;
void writeOgg(const std::filesystem::path& path, const Sound& sound, double quality, std::uint32_t serial,
              bool loop);

} // namespace synth
