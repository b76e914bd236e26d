// Loops the bike plays continuously besides its engine: nitro, skids and rolling noise per
// surface, the rush of wind and the police siren. Every component of a loop (tones, modulations, filters)
// repeats a whole number of times per loop, so the seam cannot click.
#include "instruments.hpp"
#include "sounds.hpp"

#include <cmath>

namespace synth {

Buffer loopNoise(Rng& rng, std::size_t n) {
    Buffer b(n);
    for (double& x : b)
        x = rng.bipolar();
    return b;
}

Buffer loopWobble(Rng& rng, std::size_t n, int points) {
    std::vector<double> v(static_cast<std::size_t>(points));
    for (double& x : v)
        x = rng.uniform();
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double pos = static_cast<double>(i) * points / static_cast<double>(n);
        const auto k = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(k);
        const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * frac);
        out[i] = v[k % v.size()] * (1.0 - w) + v[(k + 1) % v.size()] * w;
    }
    return out;
}

namespace {

Buffer nitroLoop() {
    const std::size_t n = samplesFor(2.0);
    Rng rng(21);
    Buffer hiss = loopNoise(rng, n);
    filterLoop(hiss, Biquad::Kind::BandPass, 2600.0, 0.6);
    Buffer roar = loopNoise(rng, n);
    filterLoop(roar, Biquad::Kind::LowPass, 350.0);
    filterLoop(roar, Biquad::Kind::LowPass, 350.0);
    const Buffer wobble = loopWobble(rng, n, 8);
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double whine = 0.08 * std::sin(kTwoPi * 1850.0 * t) + 0.04 * std::sin(kTwoPi * 3700.5 * t);
        out[i] = hiss[i] * (0.7 + 0.3 * wobble[i]) + 2.5 * roar[i] + whine;
    }
    normalize(out, 0.75);
    return out;
}

// Tyre squeal on asphalt: a wandering tone with overtones over hiss.
Buffer skidStreet() {
    const std::size_t n = samplesFor(2.0);
    Rng rng(31);
    Buffer hiss = loopNoise(rng, n);
    filterLoop(hiss, Biquad::Kind::BandPass, 3000.0, 0.8);
    const Buffer wobble = loopWobble(rng, n, 10);
    Buffer out(n);
    const double fc = 1050.0, fl = 6.0, dev = 45.0; // 2100 and 12 cycles per loop
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double ph = kTwoPi * fc * t + (dev / fl) * std::sin(kTwoPi * fl * t);
        const double tone = std::sin(ph) + 0.35 * std::sin(2.0 * ph) + 0.15 * std::sin(3.0 * ph);
        out[i] = tone * (0.5 + 0.5 * wobble[i]) * 0.5 + 0.6 * hiss[i];
    }
    normalize(out, 0.7);
    return out;
}

// Adds short gravel ticks at random places, wrapping around the loop.
void addTicks(Buffer& out, Rng& rng, int count, double hz, double gain) {
    for (int i = 0; i < count; ++i) {
        const Buffer tick = noiseBurst(rng, 0.012, 350.0, hz * (0.7 + 0.6 * rng.uniform()), 1.2);
        const auto at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(out.size()));
        mixWrapped(out, tick, at, gain * (0.4 + 0.6 * rng.uniform()));
    }
}

// Rolling or sliding noise for one surface: a band of noise shaped by a slow wobble, with ticks.
struct SurfaceNoise {
    double lowHz, bandHz, bandQ, bandGain, wobbleDepth;
    int wobblePoints, ticks;
    double tickHz, tickGain, peak;
    std::uint64_t seed;
};

Buffer surfaceLoop(const SurfaceNoise& s) {
    const std::size_t n = samplesFor(2.0);
    Rng rng(s.seed);
    Buffer low = loopNoise(rng, n);
    filterLoop(low, Biquad::Kind::LowPass, s.lowHz);
    filterLoop(low, Biquad::Kind::LowPass, s.lowHz);
    Buffer band = loopNoise(rng, n);
    filterLoop(band, Biquad::Kind::BandPass, s.bandHz, s.bandQ);
    const Buffer wobble = loopWobble(rng, n, s.wobblePoints);
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = (3.0 * low[i] + s.bandGain * band[i]) * (1.0 - s.wobbleDepth + s.wobbleDepth * wobble[i]);
    addTicks(out, rng, s.ticks, s.tickHz, s.tickGain);
    filterLoop(out, Biquad::Kind::HighPass, 35.0);
    normalize(out, s.peak);
    return out;
}

Buffer skidDirt() {
    return surfaceLoop({500.0, 1100.0, 0.7, 1.6, 0.6, 14, 260, 2400.0, 0.5, 0.75, 41});
}
Buffer skidSand() {
    return surfaceLoop({300.0, 2400.0, 0.5, 2.0, 0.5, 8, 60, 4000.0, 0.15, 0.65, 42});
}
Buffer dustStreet() {
    return surfaceLoop({260.0, 1200.0, 0.9, 0.4, 0.2, 6, 0, 0.0, 0.0, 0.55, 43});
}
Buffer dustDirt() {
    return surfaceLoop({420.0, 900.0, 0.8, 0.8, 0.35, 10, 90, 2000.0, 0.35, 0.6, 44});
}
// Grass: turf torn under a sliding tyre (a low, wet band with soft clods), and the swish of blades
// rolling under the tyres.
Buffer skidGrass() {
    return surfaceLoop({350.0, 700.0, 0.6, 1.8, 0.55, 12, 140, 900.0, 0.35, 0.7, 46});
}
Buffer dustGrass() {
    return surfaceLoop({180.0, 3200.0, 0.6, 1.0, 0.5, 9, 12, 1200.0, 0.08, 0.5, 47});
}

Buffer dustSand() {
    return surfaceLoop({200.0, 1700.0, 0.5, 1.2, 0.4, 6, 20, 3500.0, 0.1, 0.5, 45});
}

// Two-tone siren, 0.6 s high, 0.6 s low. Both tones hold whole cycles (570 and 435), and the
// glide between them is scaled so the whole loop keeps a whole number of cycles.
Buffer policeHorn() {
    const std::size_t n = samplesFor(1.2);
    const double hi = 950.0, lo = 725.0, glide = 0.02;
    std::vector<double> hz(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double u = std::fmod(t, 1.2);
        double f = u < 0.6 ? hi : lo;
        if (u < glide)
            f = lo + (hi - lo) * (u / glide);
        else if (u >= 0.6 && u < 0.6 + glide)
            f = hi + (lo - hi) * ((u - 0.6) / glide);
        hz[i] = f;
    }
    double cycles = 0.0;
    for (double f : hz)
        cycles += f / kRate;
    const double scale = std::round(cycles) / cycles;
    const int harmonics = static_cast<int>(kRate * 0.45 / hi);
    Buffer out(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            s += (h % 2 == 1 ? 1.0 : 0.3) / h * std::sin(kTwoPi * phase * h);
        out[i] = s;
        phase += hz[i] * scale / kRate;
        phase -= std::floor(phase);
    }
    filterLoop(out, Biquad::Kind::BandPass, 1400.0, 0.5);
    normalize(out, 0.7);
    return out;
}

// The rush of air past the rider's helmet: a low roar, a band of hiss and gusts that come and
// go. The bike raises its volume and pitch with speed.
Buffer windLoop() {
    const std::size_t n = samplesFor(4.0);
    Rng rng(61);
    Buffer roar = loopNoise(rng, n);
    filterLoop(roar, Biquad::Kind::LowPass, 220.0);
    filterLoop(roar, Biquad::Kind::LowPass, 220.0);
    Buffer hiss = loopNoise(rng, n);
    filterLoop(hiss, Biquad::Kind::BandPass, 1300.0, 0.5);
    Buffer whistle = loopNoise(rng, n);
    filterLoop(whistle, Biquad::Kind::BandPass, 2900.0, 6.0);
    const Buffer gust = loopWobble(rng, n, 6);
    const Buffer flutter = loopWobble(rng, n, 40);
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = (4.0 * roar[i] * (0.6 + 0.4 * flutter[i]) + 0.5 * hiss[i] + 0.6 * whistle[i] * gust[i]) *
                 (0.6 + 0.4 * gust[i]);
    filterLoop(out, Biquad::Kind::HighPass, 40.0);
    normalize(out, 0.7);
    return out;
}

} // namespace

std::vector<SoundRecipe> vehicleSounds() {
    // clang-format off
    return {
        {"nitro_loop", Kind::Loop, true, "nitro: hiss, roar and turbine whine", [] { return mono(nitroLoop()); }},
        {"skid_street", Kind::Loop, true, "tyre squeal on asphalt", [] { return mono(skidStreet()); }},
        {"skid_dirt", Kind::Loop, true, "sliding on dirt: crunch and gravel", [] { return mono(skidDirt()); }},
        {"skid_sand", Kind::Loop, true, "sliding on sand: soft hiss", [] { return mono(skidSand()); }},
        {"dust_street", Kind::Loop, true, "rolling on asphalt: tyre hum", [] { return mono(dustStreet()); }},
        {"dust_dirt", Kind::Loop, true, "rolling on dirt: rumble and pebbles", [] { return mono(dustDirt()); }},
        {"dust_sand", Kind::Loop, true, "rolling on sand: swish", [] { return mono(dustSand()); }},
        {"skid_grass", Kind::Loop, true, "sliding on grass: torn turf", [] { return mono(skidGrass()); }},
        {"dust_grass", Kind::Loop, true, "rolling on grass: blades swishing", [] { return mono(dustGrass()); }},
        {"wind_loop", Kind::Loop, true, "wind past the rider, raised with speed", [] { return mono(windLoop()); }},
        {"police_horn_loop", Kind::Loop, true, "two-tone siren", [] { return mono(policeHorn()); }},
    };
    // clang-format on
}

} // namespace synth
