#include "loudness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace loudness {

std::string_view kindName(Kind k) {
    switch (k) {
    case Kind::Cue:
        return "cue";
    case Kind::Loop:
        return "loop";
    case Kind::Engine:
        return "engine";
    case Kind::Music:
        return "music";
    }
    return "cue";
}

bool kindFromName(std::string_view name, Kind& out) {
    for (Kind k : {Kind::Cue, Kind::Loop, Kind::Engine, Kind::Music})
        if (kindName(k) == name) {
            out = k;
            return true;
        }
    return false;
}

// Cues are the reference. Looping effects sit a little under them, since they go on for long
// stretches. The engine layers are made as loud as their peaks allow, because the bike's mix plays
// them at 0.1 to 0.2 of full volume: on load they then sit level with the music, which is made
// 4 LU under the cues and played at 0.6 by the controllers' loop source.
Band bandFor(Kind k) {
    switch (k) {
    case Kind::Cue:
        return {-16.0, 1.0, -1.0};
    case Kind::Loop:
        return {-18.0, 1.0, -1.0};
    case Kind::Engine:
        return {-10.0, 1.0, -1.0};
    case Kind::Music:
        return {-20.0, 1.0, -1.0};
    }
    return {-16.0, 1.0, -1.0};
}

namespace {

constexpr double kPi = std::numbers::pi;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting curve, designed for any rate by the bilinear transform of the
// standard's analogue prototypes (at 48 kHz they give the standard's coefficients).
Biquad shelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Biquad highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// K-weighted squares of every channel, summed over channels (all weights 1: mono or stereo).
// A loop is filtered twice round so the filters start in the state the previous pass left.
std::vector<double> weightedPower(const Channels& ch, int rate, bool loop) {
    const std::size_t n = ch.empty() ? 0 : ch[0].size();
    std::vector<double> p(n, 0.0);
    for (const auto& c : ch) {
        Biquad s = shelf(rate), h = highPass(rate);
        if (loop)
            for (double x : c)
                (void)h.run(s.run(x));
        for (std::size_t i = 0; i < n; ++i) {
            const double y = h.run(s.run(c[i]));
            p[i] += y * y;
        }
    }
    return p;
}

double toLufs(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

// Mean power of windows of `window` samples every `step` samples.
std::vector<double> blocks(const std::vector<double>& p, std::size_t window, std::size_t step, bool loop) {
    std::vector<double> out;
    const std::size_t n = p.size();
    if (n == 0) return out;
    if (window > n && !loop) {
        double sum = 0;
        for (double v : p)
            sum += v;
        out.push_back(sum / static_cast<double>(n));
        return out;
    }
    // Running sums over a doubled index space keep this linear in the length.
    std::vector<double> prefix(2 * n + 1, 0.0);
    for (std::size_t i = 0; i < 2 * n; ++i)
        prefix[i + 1] = prefix[i] + (loop || i < n ? p[i % n] : 0.0);
    const std::size_t last = loop ? n : n - window + 1;
    for (std::size_t start = 0; start < last; start += step) {
        double sum = 0;
        if (window <= n || !loop) {
            sum = prefix[start + window] - prefix[start];
        } else { // a loop shorter than the window: whole passes plus the remainder
            const std::size_t whole = window / n, rest = window % n;
            sum = static_cast<double>(whole) * prefix[n] + (prefix[start + rest] - prefix[start]);
        }
        out.push_back(sum / static_cast<double>(window));
    }
    return out;
}

double gatedMean(const std::vector<double>& b) {
    const double absGate = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    double sum = 0;
    std::size_t count = 0;
    for (double v : b)
        if (v > absGate) {
            sum += v;
            ++count;
        }
    if (count == 0) return 0;
    const double relGate = (sum / static_cast<double>(count)) * std::pow(10.0, -10.0 / 10.0);
    sum = 0;
    count = 0;
    for (double v : b)
        if (v > absGate && v > relGate) {
            sum += v;
            ++count;
        }
    return count ? sum / static_cast<double>(count) : 0;
}

} // namespace

double integrated(const Channels& ch, int rate, bool loop) {
    const std::vector<double> p = weightedPower(ch, rate, loop);
    const auto window = static_cast<std::size_t>(std::lround(0.4 * rate));
    const auto step = static_cast<std::size_t>(std::lround(0.1 * rate));
    return toLufs(gatedMean(blocks(p, window, step, loop)));
}

std::vector<double> shortTerm(const Channels& ch, int rate, bool loop) {
    const std::vector<double> p = weightedPower(ch, rate, loop);
    const auto window = static_cast<std::size_t>(3 * rate);
    const auto step = static_cast<std::size_t>(rate);
    std::vector<double> out;
    for (double v : blocks(p, window, step, loop))
        out.push_back(toLufs(v));
    return out;
}

double samplePeakDb(const Channels& ch) {
    double m = 0;
    for (const auto& c : ch)
        for (double v : c)
            m = std::max(m, std::abs(v));
    return m > 0 ? 20.0 * std::log10(m) : -std::numeric_limits<double>::infinity();
}

double truePeakDb(const Channels& ch, bool loop) {
    // The three in-between points of every sample step, by windowed-sinc interpolation over the
    // 24 nearest samples (offsets -11 .. +12 from the sample before the point).
    constexpr int kHalf = 12, kPhases = 4;
    double taps[kPhases][2 * kHalf];
    for (int ph = 1; ph < kPhases; ++ph)
        for (int o = -(kHalf - 1); o <= kHalf; ++o) {
            const double d = static_cast<double>(ph) / kPhases - o; // distance from sample i+o
            const double sinc = std::sin(kPi * d) / (kPi * d);
            const double w = 0.42 + 0.5 * std::cos(kPi * d / kHalf) + 0.08 * std::cos(2 * kPi * d / kHalf);
            taps[ph][o + kHalf - 1] = sinc * w;
        }
    double m = 0;
    for (const auto& c : ch) {
        const auto n = static_cast<std::ptrdiff_t>(c.size());
        auto at = [&](std::ptrdiff_t i) {
            if (loop) return c[static_cast<std::size_t>(((i % n) + n) % n)];
            return (i >= 0 && i < n) ? c[static_cast<std::size_t>(i)] : 0.0;
        };
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            const double here = std::abs(c[static_cast<std::size_t>(i)]);
            m = std::max(m, here);
            if (!loop && i == n - 1) break;
            // Between two samples the band-limited signal rises at most a few dB over the larger
            // of them; where both are 12 dB under the peak found so far, nothing there can matter.
            if (std::max(here, std::abs(at(i + 1))) < 0.25 * m) continue;
            for (int ph = 1; ph < kPhases; ++ph) {
                double s = 0;
                for (int o = -(kHalf - 1); o <= kHalf; ++o)
                    s += taps[ph][o + kHalf - 1] * at(i + o);
                m = std::max(m, std::abs(s));
            }
        }
    }
    return m > 0 ? 20.0 * std::log10(m) : -std::numeric_limits<double>::infinity();
}

} // namespace loudness
