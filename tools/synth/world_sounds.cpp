// Sounds of the places the levels ride through: the ford's water and an ambience per level
// theme (the town, the open country, a crowd at the start and finish). All are loops whose parts
// wrap round the end, like the bike's loops.
#include <cmath>

#include "instruments.hpp"
#include "sounds.hpp"

namespace synth {
namespace {

// Running water: a rush of low noise, a brighter splash layer and bubbles that rise in pitch.
Buffer waterLoop() {
    const std::size_t n = samplesFor(4.0);
    Rng rng(51);
    Buffer rush = loopNoise(rng, n);
    filterLoop(rush, Biquad::Kind::LowPass, 800.0);
    Buffer splash = loopNoise(rng, n);
    filterLoop(splash, Biquad::Kind::BandPass, 2800.0, 0.6);
    const Buffer wobble = loopWobble(rng, n, 24);
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = 1.5 * rush[i] + 0.5 * splash[i] * wobble[i];
    for (int b = 0; b < 80; ++b) {
        const double f0 = 350.0 + 700.0 * rng.uniform();
        const double len = 0.02 + 0.04 * rng.uniform();
        Buffer bubble(samplesFor(len));
        double phase = 0.0;
        for (std::size_t k = 0; k < bubble.size(); ++k) {
            const double t = static_cast<double>(k) / kRate;
            const double f = f0 * (1.0 + 0.9 * t / len);
            bubble[k] = std::sin(kTwoPi * phase) * std::exp(-t / (len * 0.4));
            phase += f / kRate;
        }
        fadeEdges(bubble, 0.001, 0.003);
        mixWrapped(out, bubble, static_cast<std::int64_t>(rng.uniform() * static_cast<double>(n)),
                   0.15 + 0.25 * rng.uniform());
    }
    filterLoop(out, Biquad::Kind::HighPass, 60.0);
    normalize(out, 0.7);
    return out;
}

// Riding through water: the river's rush with the slosh of the wheels pushing through it.
Buffer fordLoop() {
    Buffer out = waterLoop();
    const std::size_t n = out.size();
    Rng rng(52);
    // Sloshes: swells of low, wet noise about twice a second, each a little different.
    for (int i = 0; i < 8; ++i) {
        Buffer slosh = noiseBurst(rng, 0.45, 5.0, 350.0 + 250.0 * rng.uniform(), 0.7);
        for (std::size_t k = 0; k < slosh.size(); ++k)
            slosh[k] *= std::min(1.0, static_cast<double>(k) / samplesFor(0.08));
        mixWrapped(out, slosh,
                   static_cast<std::int64_t>((i + 0.2 * rng.bipolar()) * static_cast<double>(n) / 8.0),
                   0.9 + 0.4 * rng.uniform());
        Buffer spray = noiseBurst(rng, 0.3, 9.0, 4200.0, 0.6);
        mixWrapped(out, spray, static_cast<std::int64_t>((i + 0.1) * static_cast<double>(n) / 8.0), 0.35);
    }
    filterLoop(out, Biquad::Kind::HighPass, 60.0);
    return out;
}

// A car going by in the distance: a band of tyre and engine noise that swells and fades, its
// pitch falling as it passes.
void passBy(Buffer& out, Rng& rng, std::int64_t at, double seconds, double gain) {
    const std::size_t len = samplesFor(seconds);
    Buffer car(len, 0.0);
    Biquad bp(Biquad::Kind::BandPass, 600.0, 0.8);
    double phase = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(len);
        if (i % 64 == 0) bp.set(Biquad::Kind::BandPass, 900.0 - 450.0 * u, 0.8);
        const double swell = std::sin(std::numbers::pi * u);
        const double hum = std::sin(kTwoPi * phase);
        phase += (130.0 - 40.0 * u) / kRate;
        car[i] = swell * swell * (bp.process(rng.bipolar()) + 0.25 * hum);
    }
    mixWrapped(out, car, at, gain);
}

// The town: a low roar of traffic, cars passing, now and then a horn far off.
Buffer cityAmbience() {
    const std::size_t n = samplesFor(12.0);
    Rng rng(71);
    Buffer roar = loopNoise(rng, n);
    filterLoop(roar, Biquad::Kind::LowPass, 300.0);
    filterLoop(roar, Biquad::Kind::LowPass, 300.0);
    const Buffer wobble = loopWobble(rng, n, 12);
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = 3.0 * roar[i] * (0.7 + 0.3 * wobble[i]);
    for (int i = 0; i < 5; ++i)
        passBy(out, rng, static_cast<std::int64_t>(rng.uniform() * static_cast<double>(n)),
               2.5 + 2.0 * rng.uniform(), 0.25 + 0.2 * rng.uniform());
    for (int i = 0; i < 2; ++i) {
        const auto at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(n));
        const Tone horn{.hz = 420.0 + 60.0 * i,
                        .held = 0.25,
                        .harmonics = squareHarmonics(9),
                        .env = {0.01, 0.05, 0.8, 0.05}};
        Buffer h = render(horn);
        filterOnce(h, Biquad::Kind::LowPass, 1500.0);
        mixWrapped(out, h, at, 0.05);
        mixWrapped(out, h, at + static_cast<std::int64_t>(samplesFor(0.35)), 0.04);
    }
    filterLoop(out, Biquad::Kind::HighPass, 40.0);
    normalize(out, 0.6);
    return out;
}

// A bird's call: a few quick chirps sweeping down, each a sine with a warble.
Buffer birdCall(Rng& rng) {
    const int chirps = 2 + static_cast<int>(rng.uniform() * 4.0);
    const double top = 2800.0 + 1800.0 * rng.uniform();
    Buffer out(samplesFor(0.12 * chirps + 0.1), 0.0);
    for (int c = 0; c < chirps; ++c) {
        const std::size_t len = samplesFor(0.07);
        double phase = 0;
        Buffer chirp(len);
        for (std::size_t i = 0; i < len; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(len);
            const double hz = top * (1.0 - 0.35 * u) * (1.0 + 0.03 * std::sin(kTwoPi * 60.0 * u));
            phase += hz / kRate;
            chirp[i] = std::sin(kTwoPi * phase) * std::sin(std::numbers::pi * u);
        }
        mixClipped(out, chirp, static_cast<std::int64_t>(samplesFor(0.12 * c)), 1.0);
    }
    return out;
}

// Open country: a breeze through grass and trees, birds here and there.
Buffer countryAmbience() {
    const std::size_t n = samplesFor(12.0);
    Rng rng(72);
    Buffer breeze = loopNoise(rng, n);
    filterLoop(breeze, Biquad::Kind::BandPass, 700.0, 0.4);
    Buffer leaves = loopNoise(rng, n);
    filterLoop(leaves, Biquad::Kind::BandPass, 3500.0, 0.7);
    const Buffer gust = loopWobble(rng, n, 8);
    const Buffer rustle = loopWobble(rng, n, 90);
    Buffer out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = breeze[i] * (0.3 + 0.7 * gust[i]) + 0.25 * leaves[i] * gust[i] * rustle[i];
    for (int i = 0; i < 9; ++i)
        mixWrapped(out, birdCall(rng), static_cast<std::int64_t>(rng.uniform() * static_cast<double>(n)),
                   0.08 + 0.1 * rng.uniform());
    filterLoop(out, Biquad::Kind::HighPass, 60.0);
    normalize(out, 0.6);
    return out;
}

// A crowd by the track: a babble of many voices (noise through vowel resonances, each voice
// rising and falling), cheers that swell and scattered claps.
Buffer crowdLoop() {
    const std::size_t n = samplesFor(10.0);
    Rng rng(73);
    Buffer out(n, 0.0);
    const double vowels[][2] = {{700, 1200}, {400, 2000}, {300, 800}, {550, 1700}, {450, 1000}};
    for (int v = 0; v < 24; ++v) {
        Buffer voice = loopNoise(rng, n);
        Buffer a = voice, b = voice;
        const auto& f = vowels[v % 5];
        filterLoop(a, Biquad::Kind::BandPass, f[0] * (0.9 + 0.2 * rng.uniform()), 5.0);
        filterLoop(b, Biquad::Kind::BandPass, f[1] * (0.9 + 0.2 * rng.uniform()), 6.0);
        const Buffer talk = loopWobble(rng, n, 20 + static_cast<int>(rng.uniform() * 30.0));
        for (std::size_t i = 0; i < n; ++i)
            out[i] += (a[i] + 0.6 * b[i]) * talk[i] * talk[i];
    }
    const Buffer cheer = loopWobble(rng, n, 5);
    for (std::size_t i = 0; i < n; ++i)
        out[i] *= 0.5 + 0.8 * cheer[i] * cheer[i];
    for (int c = 0; c < 60; ++c)
        mixWrapped(out, noiseBurst(rng, 0.03, 140.0, 1800.0 + 1400.0 * rng.uniform(), 0.9),
                   static_cast<std::int64_t>(rng.uniform() * static_cast<double>(n)), 0.5 * rng.uniform());
    filterLoop(out, Biquad::Kind::HighPass, 120.0);
    normalize(out, 0.6);
    return out;
}

} // namespace

std::vector<SoundRecipe> worldSounds() {
    // clang-format off
    return {
        {"water_loop", Kind::Loop, true, "riding through water: rush, sloshes and spray", [] { return mono(fordLoop()); }},
        {"ambience_city", Kind::Loop, true, "town: traffic roar, cars passing, a far horn", [] { return mono(cityAmbience()); }},
        {"ambience_country", Kind::Loop, true, "open country: breeze, leaves and birds", [] { return mono(countryAmbience()); }},
        {"crowd_loop", Kind::Loop, true, "a crowd by the track: babble, cheers and claps", [] { return mono(crowdLoop()); }},
    };
    // clang-format on
}

} // namespace synth
