/*
 * Synthesizes short mono notes and drum hits at kRate. Pitched tones are sums of sines: a harmonic
 * list and an envelope go into a Tone, and render turns it into samples, while bell sums its own
 * inharmonic partials. The noise-based drums draw from the caller's Rng and advance it by one step
 * per sample, so the order and length of earlier calls decide what later ones sound like.
 */
#include "instruments.hpp"

#include <algorithm>
#include <cmath>

namespace synth {

double envelopeAt(const Adsr& env, double t, double held) {
    auto sustained = [&](double u) {
        if (u < env.attack) return u / env.attack;
        u -= env.attack;
        if (u < env.decay) return 1.0 - (1.0 - env.sustain) * (u / env.decay);
        return env.sustain;
    };
    if (t < 0.0) return 0.0;
    if (t < held) return sustained(t);
    // The release falls from the level reached at held, so a note let go early does not jump. With
    // attack 0.1, decay 0.2, sustain 0.5, held 0.2 and release 0.1, that level is 0.75, and at t
    // 0.25 the result is 0.375.
    const double r = t - held;
    if (r >= env.release) return 0.0;
    return sustained(held) * (1.0 - r / env.release);
}

std::vector<double> sawHarmonics(int count) {
    std::vector<double> h;
    for (int i = 1; i <= count; ++i)
        h.push_back(1.0 / i);
    return h;
}
std::vector<double> squareHarmonics(int count) {
    std::vector<double> h;
    for (int i = 1; i <= count; ++i)
        h.push_back(i % 2 == 1 ? 1.0 / i : 0.0);
    return h;
}
std::vector<double> triangleHarmonics(int count) {
    std::vector<double> h;
    for (int i = 1; i <= count; ++i) {
        // Odd harmonics alternate in sign: 1, -1/9, 1/25.
        const double sign = ((i - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
        h.push_back(i % 2 == 1 ? sign / (static_cast<double>(i) * i) : 0.0);
    }
    return h;
}

Buffer render(const Tone& tone) {
    const double total = tone.held + tone.env.release;
    Buffer out(samplesFor(total), 0.0);
    double phase = 0.0; // in cycles of the fundamental
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        double hz = tone.hz;
        if (tone.glideTo > 0.0) hz = tone.hz + (tone.glideTo - tone.hz) * std::min(1.0, t / tone.held);
        if (tone.vibratoDepth > 0.0)
            hz *= std::pow(2.0, tone.vibratoDepth / 12.0 * std::sin(kTwoPi * tone.vibratoHz * t));
        double s = 0.0;
        for (std::size_t h = 0; h < tone.harmonics.size(); ++h) {
            const double k = static_cast<double>(h + 1);
            // Partials near half the sample rate would fold back as false tones. The limit is
            // 9922.5 Hz, so a 1000 Hz tone keeps nine harmonics.
            if (hz * k > kRate * 0.45) break;
            double a = tone.harmonics[h];
            if (a == 0.0) continue;
            if (tone.brightDecay > 0.0) a *= std::exp(-tone.brightDecay * (k - 1.0) * t);
            s += a * std::sin(kTwoPi * phase * k);
        }
        out[n] = s * envelopeAt(tone.env, t, tone.held);
        phase += hz / kRate;
        // Every harmonic is a whole multiple, so dropping full cycles changes none of them and
        // keeps the phase small.
        phase -= std::floor(phase);
    }
    return out;
}

Buffer bell(double hz, double seconds, double decay) {
    // Ratios of a struck bar/bell: bright, inharmonic, upper partials fade first.
    static constexpr double kRatios[] = {1.0, 2.0, 2.76, 4.07, 5.43, 6.8};
    static constexpr double kAmps[] = {1.0, 0.6, 0.45, 0.3, 0.2, 0.12};
    Buffer out(samplesFor(seconds), 0.0);
    for (std::size_t p = 0; p < std::size(kRatios); ++p) {
        const double f = hz * kRatios[p];
        if (f > kRate * 0.45) break;
        const double d = decay * (1.0 + 0.8 * static_cast<double>(p));
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double t = static_cast<double>(n) / kRate;
            out[n] += kAmps[p] * std::exp(-d * t) * std::sin(kTwoPi * f * t);
        }
    }
    fadeEdges(out, 0.002, 0.01);
    return out;
}

Buffer pluck(double hz, double seconds) {
    Tone t;
    t.hz = hz;
    t.held = seconds;
    t.harmonics = sawHarmonics(10);
    // The decay spans the whole hold towards zero, so only 0.004 / seconds of the level is left
    // for the 0.05 s release to fade out.
    t.env = {0.004, seconds, 0.0, 0.05};
    t.brightDecay = 2.5;
    return render(t);
}

Buffer kick() {
    Buffer out(samplesFor(0.35), 0.0);
    double phase = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double hz = 45.0 + 110.0 * std::exp(-t * 30.0);
        out[n] = std::sin(kTwoPi * phase) * std::exp(-t * 9.0);
        // Phase is summed step by step because the pitch falls from 155 Hz towards 45; sin(hz * t)
        // would bend the sweep.
        phase += hz / kRate;
    }
    fadeEdges(out, 0.001, 0.02);
    return out;
}

Buffer snare(Rng& rng) {
    Buffer noise = noiseBurst(rng, 0.22, 18.0, 3500.0, 0.6);
    for (std::size_t n = 0; n < noise.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        noise[n] += 0.5 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 25.0);
    }
    // The 185 Hz body was added after noiseBurst had faded its edges, so the sum needs a fade of
    // its own.
    fadeEdges(noise, 0.001, 0.02);
    return noise;
}

Buffer hat(Rng& rng, double seconds) {
    Buffer out(samplesFor(seconds), 0.0);
    for (double& x : out)
        x = rng.bipolar();
    filterOnce(out, Biquad::Kind::HighPass, 7000.0);
    // The decay follows the filter so that it shapes the filtered noise directly; its speed is
    // fixed, and seconds only sets where the hit is cut.
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n] *= std::exp(-static_cast<double>(n) / kRate * 40.0);
    fadeEdges(out, 0.0005, 0.01);
    return out;
}

Buffer noiseBurst(Rng& rng, double seconds, double decay, double hz, double q) {
    Buffer out(samplesFor(seconds), 0.0);
    for (double& x : out)
        x = rng.bipolar();
    filterOnce(out, Biquad::Kind::BandPass, hz, q);
    for (std::size_t n = 0; n < out.size(); ++n)
        out[n] *= std::exp(-static_cast<double>(n) / kRate * decay);
    fadeEdges(out, 0.001, 0.01);
    return out;
}

} // namespace synth
