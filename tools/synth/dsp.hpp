#pragma once
// Small offline signal toolkit for the sound generator. Everything is double precision and
// deterministic: the same program writes the same bytes on every run.
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <span>
#include <vector>

namespace synth {

inline constexpr int kRate = 22050; // half CD rate keeps the repository small; plenty for game cues
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

[[nodiscard]] inline std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(seconds * kRate + 0.5);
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
    Biquad(Kind kind, double hz, double q) { set(kind, hz, q); }
    void set(Kind kind, double hz, double q);
    double process(double x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Filters a buffer that is one period of a loop: the filter first runs over the whole buffer to
// reach the steady state it would have after the previous pass, so the seam is inaudible.
void filterLoop(Buffer& buf, Biquad::Kind kind, double hz, double q = 0.7071);
// Filters a one-shot from silence.
void filterOnce(Buffer& buf, Biquad::Kind kind, double hz, double q = 0.7071);

// Adds `src` into `dst` starting at sample `at`, wrapping around the end (loops) or dropping what
// falls past the end (one-shots).
void mixWrapped(Buffer& dst, std::span<const double> src, std::int64_t at, double gain = 1.0);
void mixClipped(Buffer& dst, std::span<const double> src, std::int64_t at, double gain = 1.0);

void normalize(Buffer& buf, double peak);
void removeDc(Buffer& buf);
// Short fades at both ends of a one-shot so that it never starts or stops with a click.
void fadeEdges(Buffer& buf, double inSeconds, double outSeconds);

// 16-bit mono PCM at kRate, written byte by byte (little endian) so the output never depends on
// the host.
void writeWav(const std::filesystem::path& path, const Buffer& buf);

} // namespace synth
