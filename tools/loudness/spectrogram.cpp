/*
 * Turns a sound into frequency content, either as a few summary numbers or as a PNG picture. Both
 * paths mix the channels to mono, cut out Hann-windowed stretches and take their power spectrum
 * with a small FFT. The summary adds the spectra up over the whole sound, while the picture gives
 * each column its own. The FFT is not scaled, which does no harm because both results use power
 * only as a ratio, to the total or to the strongest value drawn.
 */
#include "spectrogram.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include "stb_image_write.h"

namespace loudness {

namespace {

// Must stay a power of two for fft(). At 44100 Hz it gives bins about 21.5 Hz wide and windows of
// about 46 ms.
constexpr std::size_t kFft = 2048;

// In-place radix-2 transform; the length must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order, which the passes below depend on. j counts along with
    // i but carries from the top bit down: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Testing i < j
    // swaps each pair once and not back again.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of length len, doubling until the whole array
    // is one.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Averages the channels, so the level does not grow with their number; parts in opposite phase
// cancel. All channels must be as long as the first.
std::vector<double> monoSum(const Channels& ch) {
    std::vector<double> m(ch.empty() ? 0 : ch[0].size(), 0.0);
    for (const auto& c : ch)
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i] += c[i] / static_cast<double>(ch.size());
    return m;
}

// Power spectrum of the window starting at `at` (Hann), kFft/2 bins.
std::vector<double> powerAt(const std::vector<double>& x, std::size_t at) {
    std::vector<std::complex<double>> a(kFft);
    for (std::size_t i = 0; i < kFft; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFft);
        // Past the end the window is filled with zeros, so a sound shorter than the window still
        // works.
        a[i] = at + i < x.size() ? x[at + i] * w : 0.0;
    }
    fft(a);
    std::vector<double> p(kFft / 2);
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = std::norm(a[k]);
    return p;
}

// A dark-to-bright colour ramp: black, deep blue, purple, orange, pale yellow.
void colour(double v, unsigned char* rgb) {
    static constexpr double kStops[][3] = {{0, 0, 0},     {20, 12, 80},   {120, 28, 110},
                                           {220, 80, 40}, {250, 190, 40}, {252, 250, 200}};
    v = std::clamp(v, 0.0, 1.0) * 5.0;
    // Capped at 4 so that v = 1 still has a stop after it to blend towards. For v = 0.5 the scaled
    // value is 2.5, halfway from the third stop to the fourth: 170, 54, 75.
    const auto i = std::min<std::size_t>(4, static_cast<std::size_t>(v));
    const double f = v - static_cast<double>(i);
    for (int c = 0; c < 3; ++c)
        rgb[c] =
            static_cast<unsigned char>(std::lround(kStops[i][c] + (kStops[i + 1][c] - kStops[i][c]) * f));
}

} // namespace

Spectrum spectrumOf(const Channels& ch, int rate) {
    const std::vector<double> x = monoSum(ch);
    std::vector<double> sum(kFft / 2, 0.0);
    // Limits long sounds to about 200 windows: 60 s at 44100 Hz is 2646000 samples, so the hop is
    // 13230. Shorter ones are covered end to end without overlap.
    const std::size_t hop = std::max<std::size_t>(kFft, x.size() / 200);
    for (std::size_t at = 0; at < std::max<std::size_t>(1, x.size()); at += hop) {
        const auto p = powerAt(x, at);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += p[k];
        if (x.size() <= kFft) break;
    }
    double total = 0, moment = 0, low = 0;
    const double binHz = static_cast<double>(rate) / kFft;
    // Starts at bin 1 so that a constant offset does not count as low-frequency energy.
    for (std::size_t k = 1; k < sum.size(); ++k) {
        total += sum[k];
        moment += sum[k] * static_cast<double>(k) * binHz;
        if (static_cast<double>(k) * binHz < 250.0) low += sum[k];
    }
    Spectrum s;
    // Silence has no centre or shares; returning the default Spectrum avoids dividing by zero.
    if (total <= 0) return s;
    s.centroidHz = moment / total;
    s.lowShare = low / total;
    double run = 0;
    for (std::size_t k = 1; k < sum.size(); ++k) {
        run += sum[k];
        if (run >= 0.9 * total) {
            s.rolloffHz = static_cast<double>(k) * binHz;
            break;
        }
    }
    return s;
}

// Works in two passes, since colours are relative to the strongest value of the whole picture,
// known only once each column is done. Brightness therefore cannot be compared between sounds.
void writeSpectrogram(const std::filesystem::path& png, const Channels& ch, int rate, int width, int height) {
    const std::vector<double> x = monoSum(ch);
    const double fLow = 40.0, fHigh = rate / 2.0;
    const double binHz = static_cast<double>(rate) / kFft;
    std::vector<std::vector<double>> cols(static_cast<std::size_t>(width));
    double top = 1e-20;
    for (int c = 0; c < width; ++c) {
        const double centre = (static_cast<double>(c) + 0.5) * static_cast<double>(x.size()) / width;
        // Centres the window on its column, except near the start, where it is held at sample 0.
        const auto at = static_cast<std::size_t>(std::max(0.0, centre - kFft / 2.0));
        const auto p = powerAt(x, at);
        auto& col = cols[static_cast<std::size_t>(c)];
        col.resize(static_cast<std::size_t>(height));
        for (int r = 0; r < height; ++r) {
            // Row r spans a slice of the log-frequency axis; take the strongest bin in it.
            const double f0 = fLow * std::pow(fHigh / fLow, static_cast<double>(r) / height);
            const double f1 = fLow * std::pow(fHigh / fLow, static_cast<double>(r + 1) / height);
            auto k0 = static_cast<std::size_t>(f0 / binHz), k1 = static_cast<std::size_t>(f1 / binHz);
            // Low rows are narrower than a bin, so at least one bin is always taken; neighbouring
            // rows may then show the same one.
            k1 = std::min(std::max(k1, k0 + 1), p.size());
            double v = 0;
            for (std::size_t k = k0; k < k1; ++k)
                v = std::max(v, p[k]);
            col[static_cast<std::size_t>(r)] = v;
            top = std::max(top, v);
        }
    }
    std::vector<unsigned char> img(static_cast<std::size_t>(width * height * 3));
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r) {
            const double v = cols[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            // The strongest value is 0 dB and gets level 1. At -42 dB the level is floor(7.6) / 16
            // = 0.4375; below -80 dB it is negative and colour() clamps it to black.
            const double db = v > 0 ? 10.0 * std::log10(v / top) : -200.0;
            // 80 dB of range in 16 steps: steps keep the picture small and still readable.
            const double level = std::floor((db + 80.0) / 5.0) / 16.0;
            // Row 0 holds the lowest frequencies, but image rows run from the top, so the picture
            // is flipped.
            const int y = height - 1 - r;
            colour(level, &img[static_cast<std::size_t>((y * width + c) * 3)]);
        }
    if (stbi_write_png(png.c_str(), width, height, 3, img.data(), width * 3) == 0)
        throw std::runtime_error("cannot write " + png.string());
}

} // namespace loudness
