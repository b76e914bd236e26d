/*
 * Generates, filters, mixes and scales sample buffers, and writes the result as WAV. The buffer
 * functions change the caller's Buffer in place and keep nothing between calls; lasting state
 * lives in Rng and Biquad. A Biquad holds its coefficients apart from its four remembered samples,
 * so retuning it does not interrupt the running signal. writeWav builds the whole file in memory
 * before it opens the path.
 */
#include "dsp.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace synth {

double midiToHz(double note) {
    // Twelve notes double the frequency, counted from 440 Hz at note 69, so 81 gives 880;
    // fractional notes work too.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the
    // largest result stays just under 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}
double Rng::bipolar() {
    return uniform() * 2.0 - 1.0;
}

void Biquad::set(Kind kind, double hz, double q) {
    // Staying below half the rate keeps sin(w) positive, and with a positive q alpha too, which
    // the filter needs to be stable.
    hz = std::clamp(hz, 1.0, rate_ * 0.49);
    const double w = kTwoPi * hz / rate_;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    switch (kind) {
    case Kind::LowPass:
        b0_ = (1.0 - cw) / 2.0;
        b1_ = 1.0 - cw;
        b2_ = b0_;
        break;
    case Kind::HighPass:
        b0_ = (1.0 + cw) / 2.0;
        b1_ = -(1.0 + cw);
        b2_ = b0_;
        break;
    case Kind::BandPass: // constant 0 dB peak gain
        b0_ = alpha;
        b1_ = 0.0;
        b2_ = -alpha;
        break;
    }
    a1_ = -2.0 * cw;
    a2_ = 1.0 - alpha;
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ /= a0;
    a2_ /= a0;
}

void Biquad::setPeak(double hz, double q, double gainDb) {
    hz = std::clamp(hz, 1.0, rate_ * 0.49);
    // This is the square root of the linear gain, because numerator and denominator each carry one
    // factor: 6 dB gives about 1.41 here and about 2 at the centre.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = kTwoPi * hz / rate_;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;
    b0_ = (1.0 + alpha * a) / a0;
    b1_ = -2.0 * cw / a0;
    b2_ = (1.0 - alpha * a) / a0;
    a1_ = -2.0 * cw / a0;
    a2_ = (1.0 - alpha / a) / a0;
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void filterLoop(Buffer& buf, Biquad::Kind kind, double hz, double q, int rate) {
    Biquad f(kind, hz, q, rate);
    for (double x : buf)
        (void)f.process(x);
    for (double& x : buf)
        x = f.process(x);
}

void peakLoop(Buffer& buf, double hz, double q, double gainDb, int rate) {
    // setPeak replaces all five coefficients before the first sample, so the LowPass given here
    // never shapes the sound.
    Biquad f(Biquad::Kind::LowPass, hz, q, rate);
    f.setPeak(hz, q, gainDb);
    for (double x : buf)
        (void)f.process(x);
    for (double& x : buf)
        x = f.process(x);
}

void filterOnce(Buffer& buf, Biquad::Kind kind, double hz, double q, int rate) {
    Biquad f(kind, hz, q, rate);
    for (double& x : buf)
        x = f.process(x);
}

void mixWrapped(Buffer& dst, std::span<const double> src, std::int64_t at, double gain) {
    const auto n = static_cast<std::int64_t>(dst.size());
    if (n == 0) return;
    // A C++ remainder keeps the sign of its left side, hence the second step: at -3 with n 10
    // gives -3, then 7.
    std::int64_t i = ((at % n) + n) % n;
    for (double s : src) {
        dst[static_cast<std::size_t>(i)] += s * gain;
        if (++i == n) i = 0;
    }
}

void mixClipped(Buffer& dst, std::span<const double> src, std::int64_t at, double gain) {
    const auto n = static_cast<std::int64_t>(dst.size());
    for (std::size_t k = 0; k < src.size(); ++k) {
        const std::int64_t i = at + static_cast<std::int64_t>(k);
        if (i >= 0 && i < n) dst[static_cast<std::size_t>(i)] += src[k] * gain;
    }
}

void normalize(Buffer& buf, double peak) {
    double m = 0.0;
    for (double x : buf)
        m = std::max(m, std::abs(x));
    if (m <= 0.0) return;
    const double g = peak / m;
    for (double& x : buf)
        x *= g;
}

void removeDc(Buffer& buf) {
    if (buf.empty()) return;
    double sum = 0.0;
    for (double x : buf)
        sum += x;
    const double mean = sum / static_cast<double>(buf.size());
    for (double& x : buf)
        x -= mean;
}

void fadeEdges(Buffer& buf, double inSeconds, double outSeconds) {
    const std::size_t n = buf.size();
    // The cap keeps both ramps inside a buffer shorter than its fade; where they overlap, their
    // gains multiply. A zero length skips its loop and so its division.
    const std::size_t fin = std::min(n, samplesFor(inSeconds));
    const std::size_t fout = std::min(n, samplesFor(outSeconds));
    for (std::size_t i = 0; i < fin; ++i)
        buf[i] *= static_cast<double>(i) / static_cast<double>(fin);
    for (std::size_t i = 0; i < fout; ++i)
        buf[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(fout);
}

namespace {
void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
} // namespace

void writeWav(const std::filesystem::path& path, const Sound& sound) {
    const auto channels = static_cast<std::uint32_t>(sound.channels.size());
    const auto frames = static_cast<std::uint32_t>(sound.frames());
    const auto rate = static_cast<std::uint32_t>(sound.rate);
    const std::uint32_t dataBytes = frames * channels * 2;
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    // Channels interleave frame by frame; the count comes from the first channel, so the others
    // must be at least as long.
    for (std::size_t i = 0; i < frames; ++i)
        for (const Buffer& ch : sound.channels) {
            // Clamping comes first because a sample of 1.2 would scale to 39320, which does not
            // fit 16 signed bits.
            const double c = std::clamp(ch[i], -1.0, 1.0);
            const auto v = static_cast<std::int16_t>(std::lround(c * 32767.0));
            put16(out, static_cast<std::uint16_t>(v));
        }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) throw std::runtime_error("write failed: " + path.string());
}

} // namespace synth
