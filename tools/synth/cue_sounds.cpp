// One-shot cues: interface clicks, pick-ups, outcomes, impacts and the buffalo.
#include "instruments.hpp"
#include "sounds.hpp"

#include <cmath>

namespace synth {
namespace {

// The canvas for a cue; its length is chosen to hold the latest part with its release.
Buffer silence(double seconds) {
    return Buffer(samplesFor(seconds), 0.0);
}

// Adds to what is already there, so parts overlap freely and their order does not matter.
void place(Buffer& out, const Buffer& part, double atSeconds, double gain = 1.0) {
    mixClipped(out, part, static_cast<std::int64_t>(samplesFor(atSeconds)), gain);
}

// Fades come first because they can lower the peak that normalize then measures. Since the level
// is set here, gains inside a cue only balance its parts and may exceed 1; the peak argument sets
// how loud cues are beside each other.
Buffer finish(Buffer b, double peak) {
    fadeEdges(b, 0.001, 0.02);
    normalize(b, peak);
    return b;
}

Buffer buttonClick() {
    // Each noisy cue seeds its own generator with a fixed number, so rendering it again, or
    // changing another cue, leaves it the same.
    Rng rng(101);
    Buffer out = silence(0.06);
    place(out, noiseBurst(rng, 0.03, 250.0, 3000.0, 1.5), 0.0, 0.6);
    Tone blip{.hz = 1800.0, .held = 0.02, .harmonics = {1.0, 0.3}, .env = {0.001, 0.02, 0.0, 0.01}};
    place(out, render(blip), 0.0);
    return finish(out, 0.6);
}

Buffer coin() {
    Buffer out = silence(0.45);
    const auto harm = squareHarmonics(7);
    place(out, render({.hz = midiToHz(83), .held = 0.07, .harmonics = harm, .env = {0.002, 0.05, 0.6, 0.02}}),
          0.0);
    // A fourth above the first note, starting just as that one stops being held; with its release
    // it ends by 0.40 s, inside the buffer.
    place(out, render({.hz = midiToHz(88), .held = 0.25, .harmonics = harm, .env = {0.002, 0.3, 0.0, 0.08}}),
          0.07);
    return finish(out, 0.6);
}

Buffer checkPoint() {
    Buffer out = silence(0.9);
    // A major chord going up. Each bell starts 0.08 s later and is 0.08 s shorter, so all of them
    // end together at 0.9 s: the fourth starts at 0.24 and lasts 0.66.
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        place(out, bell(midiToHz(notes[i]), 0.9 - 0.08 * i, 5.0), 0.08 * i, 1.0 - 0.1 * i);
    return finish(out, 0.65);
}

Buffer timerWarning() {
    Buffer out = silence(0.6);
    const Tone beep{
        .hz = 880.0, .held = 0.12, .harmonics = squareHarmonics(5), .env = {0.003, 0.02, 0.8, 0.03}};
    place(out, render(beep), 0.0);
    // The same tone again; it ends near 0.40 s, leaving a short silence at the end.
    place(out, render(beep), 0.25);
    return finish(out, 0.6);
}

// Three low beeps a second apart, then a high one: the start of a race.
Buffer countdown() {
    Buffer out = silence(3.7);
    const auto harm = squareHarmonics(5);
    const Tone low{.hz = midiToHz(69), .held = 0.2, .harmonics = harm, .env = {0.004, 0.05, 0.7, 0.08}};
    for (int i = 0; i < 3; ++i)
        place(out, render(low), i * 1.0);
    // An octave above the low beeps and on the next whole second, so the rhythm carries straight
    // into the start.
    place(out, render({.hz = midiToHz(81), .held = 0.45, .harmonics = harm, .env = {0.004, 0.1, 0.7, 0.2}}),
          3.0);
    return finish(out, 0.6);
}

Buffer gearChange() {
    Rng rng(111);
    Buffer out = silence(0.35);
    // The layers are staggered by a few milliseconds: knock and ring together, thump at 5 ms, air
    // at 30 ms. Both bursts draw from one generator, so swapping them changes both.
    place(out, noiseBurst(rng, 0.05, 90.0, 1500.0, 1.2), 0.0, 0.8);
    place(out, bell(2300.0, 0.1, 40.0), 0.0, 0.15);
    Tone thump{.hz = 85.0, .held = 0.05, .harmonics = {1.0, 0.4}, .env = {0.002, 0.05, 0.0, 0.05}};
    place(out, render(thump), 0.005, 0.9);
    place(out, noiseBurst(rng, 0.2, 18.0, 5000.0, 0.5), 0.03, 0.25); // a breath of air from the clutch
    return finish(out, 0.7);
}

Buffer crash() {
    Rng rng(121);
    Buffer out = silence(1.6);
    Tone thump{.hz = 110.0,
               .held = 0.15,
               .harmonics = {1.0, 0.5, 0.25},
               .env = {0.002, 0.15, 0.0, 0.1},
               .glideTo = 40.0};
    place(out, render(thump), 0.0, 1.0);
    Buffer body = noiseBurst(rng, 0.6, 9.0, 900.0, 0.5);
    place(out, body, 0.0, 1.4);
    // The pitches are not whole multiples of one another, so they read as struck metal and not as
    // a chord. Each later clang is shorter, quieter and faster to die: gains 0.35, 0.27, 0.19.
    const double clangs[] = {523.0, 1187.0, 1733.0};
    const double when[] = {0.0, 0.09, 0.27};
    for (int i = 0; i < 3; ++i)
        place(out, bell(clangs[i], 1.2 - 0.3 * i, 3.5 + i), when[i], 0.35 - 0.08 * i);
    Buffer scrape = noiseBurst(rng, 1.1, 3.0, 2200.0, 1.0);
    place(out, scrape, 0.3, 0.5);
    return finish(out, 0.85);
}

// Noise through a low-pass that closes from bright to dull, over a sub-bass thump and crackles.
Buffer explosion() {
    Rng rng(131);
    Buffer out = silence(2.5);
    Biquad lp(Biquad::Kind::LowPass, 4000.0, 0.8);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // The cutoff falls from 3950 Hz toward 150 and is near 340 after one second. Refreshing it
        // every 64 samples is fine enough for so slow a sweep.
        if (n % 64 == 0) lp.set(Biquad::Kind::LowPass, 150.0 + 3800.0 * std::exp(-t * 3.0), 0.8);
        const double env = std::min(1.0, t / 0.005) * std::exp(-t * 1.8);
        out[n] = lp.process(rng.bipolar()) * env * 2.0;
    }
    Tone sub{
        .hz = 65.0, .held = 0.4, .harmonics = {1.0, 0.3}, .env = {0.003, 0.4, 0.0, 0.3}, .glideTo = 28.0};
    place(out, render(sub), 0.0, 1.2);
    for (int i = 0; i < 60; ++i) {
        // Multiplying two random numbers crowds the crackles toward the start: they span 0.05 to
        // 1.55 s but average about 0.43 s, so they thin out as the roar dies.
        const double at = 0.05 + 1.5 * rng.uniform() * rng.uniform();
        place(out, noiseBurst(rng, 0.01, 400.0, 2500.0 + 2000.0 * rng.uniform(), 1.0), at,
              0.4 * rng.uniform());
    }
    return finish(out, 0.9);
}

Buffer fireworks() {
    Rng rng(141);
    Buffer out = silence(3.2);
    Buffer whistle = render({.hz = 1100.0,
                             .held = 0.8,
                             .harmonics = {1.0, 0.15},
                             .env = {0.3, 0.5, 1.0, 0.05},
                             .glideTo = 2500.0});
    Buffer air = noiseBurst(rng, 0.85, 0.5, 2500.0, 1.5);
    place(out, whistle, 0.0, 0.3);
    place(out, air, 0.0, 0.3);
    // The bang and its boom share one start, just after the whistle ends at 0.85 s.
    place(out, noiseBurst(rng, 0.5, 10.0, 700.0, 0.5), 0.88, 1.2);
    Tone boom{
        .hz = 80.0, .held = 0.2, .harmonics = {1.0, 0.3}, .env = {0.002, 0.2, 0.0, 0.2}, .glideTo = 35.0};
    place(out, render(boom), 0.88, 1.0);
    for (int i = 0; i < 140; ++i) {
        // Same crowding as in the explosion, between 1 and 3 s, so the sparks begin after the bang
        // and fit inside the 3.2 s.
        const double at = 1.0 + 2.0 * rng.uniform() * rng.uniform();
        place(out, noiseBurst(rng, 0.008, 500.0, 3500.0 + 3000.0 * rng.uniform(), 1.5), at,
              0.5 * rng.uniform());
    }
    return finish(out, 0.85);
}

// A brass-like voice: saw harmonics whose top fades, with a slow vibrato.
Tone brass(double note, double held) {
    // Returned as a settings struct and not as sound, so a caller can alter single fields before
    // rendering, as death does for its last note.
    return {.hz = midiToHz(note),
            .held = held,
            .harmonics = sawHarmonics(12),
            .env = {0.02, 0.1, 0.75, 0.12},
            .vibratoHz = 5.0,
            .vibratoDepth = 0.08,
            .brightDecay = 0.8};
}

Buffer death() {
    Buffer out = silence(2.0);
    const double notes[] = {64, 63, 62};
    // Notes start every 0.32 s but sound for 0.26 s plus release, so each runs slightly into the
    // next.
    for (int i = 0; i < 3; ++i)
        place(out, render(brass(notes[i], 0.26)), 0.32 * i);
    // The fourth step of the same rhythm, at 3 x 0.32 = 0.96 s. It sags two semitones while a
    // wider, faster vibrato shakes it.
    Tone last = brass(61, 0.8);
    last.vibratoHz = 6.0;
    last.vibratoDepth = 0.35;
    last.glideTo = midiToHz(59);
    place(out, render(last), 0.96);
    filterOnce(out, Biquad::Kind::LowPass, 2500.0);
    return finish(out, 0.7);
}

Buffer gameOver() {
    Buffer out = silence(2.8);
    const double notes[] = {72, 67, 63, 60};
    for (int i = 0; i < 4; ++i)
        place(out, pluck(midiToHz(notes[i]), 0.9), 0.28 * i, 0.8);
    // The same minor harmony as the plucks, entering where a fifth pluck would fall: 4 x 0.28 =
    // 1.12 s. Four notes stack up here, hence the low gain for each.
    const double chord[] = {48, 55, 60, 63};
    for (double c : chord)
        place(out,
              render({.hz = midiToHz(c),
                      .held = 1.2,
                      .harmonics = triangleHarmonics(9),
                      .env = {0.05, 0.3, 0.6, 0.4}}),
              1.12, 0.35);
    return finish(out, 0.7);
}

Buffer gameComplete() {
    Buffer out = silence(2.4);
    const double run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        place(out, render(brass(run[i], 0.11)), 0.13 * i, 0.8);
    // The chord and the high bell land on the next step of the run, 3 x 0.13 = 0.39 s, so the
    // fanfare arrives in time.
    const double chord[] = {60, 67, 72, 76, 84};
    for (double c : chord)
        place(out, render(brass(c, 1.3)), 0.39, 0.45);
    place(out, bell(midiToHz(96), 1.5, 3.0), 0.39, 0.25);
    filterOnce(out, Biquad::Kind::LowPass, 4500.0);
    return finish(out, 0.75);
}

// A buffalo's low bellow: a glottal buzz that rises and falls, through vocal-tract resonances.
Buffer buffalo() {
    Rng rng(151);
    const std::size_t n = samplesFor(1.5);
    Buffer src(n, 0.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Pitch rises from 72 Hz to 94 at 0.65 s and is back at 72 by 1.3 s, where it stays. The
        // random part roughens it like a real throat.
        const double hz =
            72.0 + 22.0 * std::sin(std::numbers::pi * std::min(1.0, t / 1.3)) + 1.5 * rng.bipolar();
        double s = 0.0;
        // Harmonics at 1/h make a saw-like buzz. Stopping at 0.45 of the sample rate keeps them
        // below the point where they would fold back as false tones.
        for (int h = 1; h <= 60 && hz * h < kRate * 0.45; ++h)
            s += std::sin(kTwoPi * phase * h) / h;
        // Opens over 0.12 s and closes between 1.10 and 1.45 s; the inner max holds it at zero
        // after that instead of going negative.
        const double env = std::min(1.0, t / 0.12) * std::max(0.0, std::min(1.0, (1.45 - t) / 0.35));
        src[i] = (s + 0.3 * rng.bipolar()) * env;
        phase += hz / kRate;
        // Wrapping is harmless to the harmonics because h is whole: dropping one cycle of phase
        // drops h full turns.
        phase -= std::floor(phase);
    }
    Buffer out(n, 0.0);
    // Centre frequency, sharpness and gain of each resonance. Every band filters its own copy of
    // the source and the results are added; in series they would cancel nearly everything.
    const double formants[][3] = {{320.0, 4.0, 1.0}, {700.0, 5.0, 0.6}, {2300.0, 6.0, 0.15}};
    for (const auto& f : formants) {
        Buffer band = src;
        filterOnce(band, Biquad::Kind::BandPass, f[0], f[1]);
        for (std::size_t i = 0; i < n; ++i)
            out[i] += band[i] * f[2];
    }
    return finish(out, 0.8);
}

} // namespace

// The table holds functions, not sound: a cue is rendered only when its entry is called, and
// afresh each time.
std::vector<SoundRecipe> cueSounds() {
    // clang-format off
    return {
        {"button_click", Kind::Cue, false, "a tick and a blip", [] { return mono(buttonClick()); }},
        {"coin", Kind::Cue, false, "two-note pick-up chime", [] { return mono(coin()); }},
        {"check_point", Kind::Cue, false, "rising bell arpeggio", [] { return mono(checkPoint()); }},
        {"timer_warning", Kind::Cue, false, "two short beeps", [] { return mono(timerWarning()); }},
        {"countdown", Kind::Cue, false, "three low beeps and a high one", [] { return mono(countdown()); }},
        {"gear_change", Kind::Cue, false, "gearbox clunk and clutch air", [] { return mono(gearChange()); }},
        {"crash", Kind::Cue, false, "thump, metal clangs and scrape", [] { return mono(crash()); }},
        {"explosion", Kind::Cue, false, "closing roar, sub thump, crackle", [] { return mono(explosion()); }},
        {"fireworks", Kind::Cue, false, "whistle, bang and crackle", [] { return mono(fireworks()); }},
        {"death", Kind::Cue, false, "falling brass", [] { return mono(death()); }},
        {"game_over", Kind::Cue, false, "falling plucks and a minor chord", [] { return mono(gameOver()); }},
        {"game_complete", Kind::Cue, false, "brass fanfare", [] { return mono(gameComplete()); }},
        {"buffalo", Kind::Cue, false, "a low bellow", [] { return mono(buffalo()); }},
    };
    // clang-format on
}

} // namespace synth
