/*
 * Renders single notes and drum hits as mono buffers, then lets a desk sum them into one stereo
 * loop. The tuned voices are built from a noise-fed delay line or band-limited oscillators, most
 * of them shaped by filters and envelopes, while the drums use swept sines, noise and squares. A
 * caller sets up a Desk, puts buffers on its buses at beat positions, adjusts bus settings, and
 * finally calls mix, which reads those settings and adds the shared reverb and echo. The wrapping
 * helpers index modulo the loop length, so tails that pass the end continue at the start.
 */
#include "composer.hpp"

#include <algorithm>
#include <cmath>

namespace synth::music {

namespace {

double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Band-limited sawtooth, phase in cycles.
struct Saw {
    double phase = 0;
    double next(double hz) {
        const double dt = hz / kR;
        const double v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
        phase += dt;
        phase -= std::floor(phase);
        return v;
    }
};

// A square made from two saws half a cycle apart: the ramps cancel and leave -1 for the first half
// and +1 for the second, halved on return to -0.5 and +0.5. Each saw corrects its own jump, so
// both edges are smoothed.
struct Square {
    double phase = 0;
    double next(double hz) {
        const double dt = hz / kR;
        double p2 = phase + 0.5;
        p2 -= std::floor(p2);
        const double v = (2.0 * phase - 1.0 - polyBlep(phase, dt)) - (2.0 * p2 - 1.0 - polyBlep(p2, dt));
        phase += dt;
        phase -= std::floor(phase);
        return 0.5 * v;
    }
};

// Equal temperament with note 69 at 440 Hz, so 81 gives 880. Fractions are allowed, and detuning,
// slides and vibrato rely on them.
double hzOf(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Linear ramp counted back from the end, leaving the last sample exactly zero. A buffer shorter
// than the fade is faded over its whole length, and an empty one is left alone.
void fadeOut(Buffer& b, double seconds) {
    const std::size_t n = std::min(b.size(), samplesFor(seconds, kR));
    for (std::size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

// Guitar speaker cabinet: no deep lows, a presence lift, nothing above 5 kHz.
void cabinet(Buffer& b, double top) {
    filterOnce(b, Biquad::Kind::HighPass, 90.0, 0.7071, kR);
    Biquad mid(Biquad::Kind::LowPass, 1.0, 1.0, kR);
    mid.setPeak(2200.0, 1.2, 4.0);
    Biquad scoop(Biquad::Kind::LowPass, 1.0, 1.0, kR);
    scoop.setPeak(500.0, 0.8, -3.0);
    for (double& x : b)
        x = scoop.process(mid.process(x));
    // Two low-passes in a row give a steeper fall than one; a top of 2600 puts the second at 3120
    // Hz.
    filterOnce(b, Biquad::Kind::LowPass, top, 0.7071, kR);
    filterOnce(b, Biquad::Kind::LowPass, top * 1.2, 0.7071, kR);
}

} // namespace

// ---------------------------------------------------------------- strings

Buffer string(double hz, double seconds, double t60, double bright, Rng& rng) {
    const std::size_t n = samplesFor(seconds, kR);
    // The loop's delay is the period less the half sample the two-point average adds.
    const double period = kR / hz - 0.5;
    // The delay is rarely a whole number of samples, so it is split for linear interpolation. At
    // 441 Hz the period is 100 samples, less 0.5 is 99.5, giving whole = 99 and frac = 0.5.
    // Truncating instead would put high notes audibly out of tune.
    const auto whole = static_cast<std::size_t>(period);
    const double frac = period - static_cast<double>(whole);
    // The loop reads back as far as i - whole - 2, so this many samples must exist before it
    // starts; the first read then lands on index 0.
    const std::size_t prime = whole + 2;
    // Each sample passes the loop once per period: a loss of 60 dB over t60 seconds.
    const double loss = std::pow(10.0, -3.0 / (t60 * hz));
    // Even a note shorter than one period needs room for the pluck, so the buffer may start longer
    // than n and is cut back afterwards.
    Buffer y(std::max(n, prime + 1), 0.0);
    // The pluck: a burst of noise as long as one period, darker for a softer pick.
    double lp = 0.0;
    // One-pole smoothing factor: bright 0 gives 0.15, a dull pluck, and bright 1 gives 0.95,
    // nearly raw noise.
    const double a = 0.15 + 0.8 * bright;
    for (std::size_t i = 0; i < prime; ++i) {
        lp += a * (rng.bipolar() - lp);
        y[i] = lp;
    }
    for (std::size_t i = prime; i < y.size(); ++i) {
        // Two neighbouring interpolated reads, averaged below. The average acts as a gentle
        // low-pass on every trip, so upper harmonics die before the fundamental. For 110 Hz and
        // t60 = 2.5 the loss is about 0.975 per trip, which over 275 trips comes to a thousandth.
        const double d0 = y[i - whole] * (1.0 - frac) + y[i - whole - 1] * frac;
        const double d1 = y[i - whole - 1] * (1.0 - frac) + y[i - whole - 2] * frac;
        y[i] = loss * 0.5 * (d0 + d1);
    }
    y.resize(n);
    fadeOut(y, 0.01);
    return y;
}

// Six strings are summed before the drive, so they distort together and produce the
// intermodulation of a real amplifier; driving each one alone would sound thinner.
Buffer powerChord(double rootMidi, double seconds, bool muted, Rng& rng) {
    const double intervals[] = {0.0, 7.0, 12.0};
    Buffer sum(samplesFor(seconds + 0.05, kR), 0.0);
    const double t60 = muted ? 0.18 : 2.5;
    for (int s = 0; s < 3; ++s)
        for (int d = 0; d < 2; ++d) {
            // The pair sits about 4 cents either side of the pitch, with a random offset on top.
            // This draw comes before the string's own noise, so reordering the two changes the
            // sound for a given seed.
            const double cents = (d == 0 ? -4.0 : 4.0) + 2.0 * rng.bipolar();
            const double hz = hzOf(rootMidi + intervals[s] + cents / 100.0);
            Buffer str = string(hz, seconds + 0.05, t60, muted ? 0.45 : 0.8, rng);
            // Strings start 4 ms apart and the doubles 1 ms apart, so the last one enters at 9 ms.
            const auto delay = static_cast<std::int64_t>((0.004 * s + 0.001 * d) * kR); // the strum
            mixClipped(sum, str, delay, s == 0 ? 1.0 : 0.8);
        }
    // The amplifier: a hot, slightly asymmetric drive, then the cabinet.
    const double drive = muted ? 6.0 : 9.0;
    // The 0.15 offset makes the two half-waves clip differently, which adds even harmonics.
    // Subtracting tanh(0.15) keeps silent input at zero.
    for (double& x : sum)
        x = std::tanh(drive * x + 0.15) - std::tanh(0.15);
    cabinet(sum, muted ? 2600.0 : 4200.0);
    // Muted notes stop under the palm; open chords let go where the next one comes.
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        // Over the extra 50 ms this falls to about 5 %, and the closing fade takes the rest to
        // zero.
        if (t > seconds) sum[i] *= std::exp(-(t - seconds) * 60.0);
    }
    fadeOut(sum, 0.01);
    return sum;
}

Buffer cleanNote(double midi, double seconds, Rng& rng) {
    Buffer b = string(hzOf(midi), seconds, 3.0, 0.7, rng);
    // Six cents sharp and fed with fresh noise, so the two strings beat slowly: about 1.5 times a
    // second at 440 Hz.
    Buffer b2 = string(hzOf(midi + 0.06), seconds, 2.6, 0.6, rng);
    // A plucked string gives far less than a driven amplifier does: brought up to sit with it.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = 2.6 * (b[i] + b2[i]);
    filterOnce(b, Biquad::Kind::HighPass, 120.0, 0.7071, kR);
    filterOnce(b, Biquad::Kind::LowPass, 6000.0, 0.7071, kR);
    fadeOut(b, 0.05);
    return b;
}

// A saw for the edge plus a sine at the same pitch for weight, through a low-pass that closes
// quickly. The synth variant sweeps from 3000 to 500 Hz with more resonance, the other from 1750
// to 350 Hz.
Buffer bassNote(double midi, double seconds, bool synth) {
    Buffer out(samplesFor(seconds + 0.04, kR), 0.0);
    Saw saw;
    double sub = 0;
    const double hz = hzOf(midi);
    Biquad lp(Biquad::Kind::LowPass, 1200.0, 0.9, kR);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        // Coefficients are refreshed every 32 samples, under a millisecond apart: smooth enough
        // for the sweep without recomputing them per sample.
        if (i % 32 == 0)
            lp.set(Biquad::Kind::LowPass,
                   (synth ? 500.0 : 350.0) + (synth ? 2500.0 : 1400.0) * std::exp(-t * 9.0),
                   synth ? 2.0 : 0.9);
        // 4 ms attack, then a sag to 0.75 over 0.3 s, the level from which the release decays.
        const double env = std::min(1.0, t / 0.004) * (t < seconds ? 1.0 - 0.25 * std::min(1.0, t / 0.3)
                                                                   : 0.75 * std::exp(-(t - seconds) * 80.0));
        const double v = 0.7 * saw.next(hz) + 0.6 * std::sin(kTwoPi * sub);
        sub += hz / kR;
        sub -= std::floor(sub);
        // Saturation comes before the envelope, so the tone keeps its grit while the note fades.
        out[i] = std::tanh(1.6 * lp.process(v)) * env;
    }
    fadeOut(out, 0.005);
    return out;
}

// Pitch is worked out anew for every sample and fed to oscillators that accumulate phase, so
// slides and vibrato bend the note without clicks. A slideFromMidi of zero or less means no slide.
Buffer leadNote(double midi, double seconds, double slideFromMidi, const LeadStyle& style) {
    const double tail = style.guitar ? 0.25 : 0.15;
    Buffer out(samplesFor(seconds + tail, kR), 0.0);
    Saw a, b;
    Square sq;
    Biquad lp(Biquad::Kind::LowPass, 3000.0, 0.8, kR);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        double m = midi;
        // Linear in semitones over 60 ms: from 60 to 64, the pitch at 30 ms is 62.
        if (slideFromMidi > 0 && t < 0.06) m = slideFromMidi + (midi - slideFromMidi) * (t / 0.06);
        // Vibrato waits 0.18 s and reaches full depth at 0.43 s, so short notes stay straight.
        const double vib =
            style.vibrato * std::min(1.0, std::max(0.0, (t - 0.18) / 0.25)) * std::sin(kTwoPi * 5.5 * t);
        const double hz = hzOf(m + vib);
        double env = std::min(1.0, t / (style.guitar ? 0.003 : 0.012));
        if (t < seconds)
            env *= style.guitar ? (0.75 + 0.25 * std::exp(-t * 4.0)) : 0.9;
        else
            env *= (style.guitar ? 0.75 : 0.9) * std::exp(-(t - seconds) * (style.guitar ? 14.0 : 25.0));
        if (i % 32 == 0)
            lp.set(Biquad::Kind::LowPass,
                   style.brightness * (style.guitar ? 4500.0 : 2600.0 + 2400.0 * std::exp(-t * 3.0)), 0.9);
        double v = style.guitar ? (a.next(hz) + 0.5 * b.next(hz * 1.003))
                                : (0.6 * a.next(hz) + 0.6 * sq.next(hz * 0.998));
        // Driven before the envelope, so the distortion stays constant however far the note has
        // decayed.
        if (style.guitar) v = std::tanh(5.0 * v) * 0.5;
        out[i] = lp.process(v) * env;
    }
    if (style.guitar) cabinet(out, 5000.0 * style.brightness);
    fadeOut(out, 0.01);
    return out;
}

// Two saws about 7 cents apart. The envelope decays from the start even while the note is held;
// once seconds have passed, a faster release multiplies on top.
Buffer synthPluck(double midi, double seconds) {
    Buffer out(samplesFor(seconds + 0.2, kR), 0.0);
    Saw a, b;
    Biquad lp(Biquad::Kind::LowPass, 4000.0, 1.5, kR);
    const double hz = hzOf(midi);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        if (i % 32 == 0) lp.set(Biquad::Kind::LowPass, 900.0 + 6000.0 * std::exp(-t * 10.0), 1.5);
        const double env = std::min(1.0, t / 0.002) * std::exp(-t * 5.0) *
                           (t < seconds ? 1.0 : std::exp(-(t - seconds) * 30.0));
        out[i] = lp.process(0.5 * (a.next(hz) + b.next(hz * 1.004))) * env;
    }
    fadeOut(out, 0.01);
    return out;
}

// Each ear renders every note with three saws of its own. The right ear continues the same random
// sequence, so its phases and detunes differ from the left, which makes the width; the same seed
// repeats the same pad.
Stereo pad(const std::vector<double>& midis, double seconds, std::uint64_t seed) {
    const double release = 1.2;
    Stereo out{Buffer(samplesFor(seconds + release, kR), 0.0),
               Buffer(samplesFor(seconds + release, kR), 0.0)};
    Rng rng(seed);
    for (int ear = 0; ear < 2; ++ear) {
        Buffer& o = ear == 0 ? out.l : out.r;
        for (double m : midis) {
            Saw s[3];
            double det[3];
            for (int k = 0; k < 3; ++k) {
                // Random starting phases keep the saws from lining up into a loud spike at the
                // onset.
                s[k].phase = rng.uniform();
                det[k] = std::pow(2.0, ((k - 1) * 8.0 + 3.0 * rng.bipolar()) / 1200.0);
            }
            const double hz = hzOf(m);
            for (std::size_t i = 0; i < o.size(); ++i) {
                const double t = static_cast<double>(i) / kR;
                // A pad shorter than the half-second attack is released from the level it reached:
                // 0.25 s gives 0.5, so there is no jump.
                const double env = t < seconds
                                       ? std::min(1.0, t / 0.5)
                                       : std::min(1.0, seconds / 0.5) * std::exp(-(t - seconds) * 3.5);
                o[i] +=
                    env * (s[0].next(hz * det[0]) + s[1].next(hz * det[1]) + s[2].next(hz * det[2])) / 3.0;
            }
        }
        filterOnce(o, Biquad::Kind::LowPass, 2400.0, 0.7071, kR);
        filterOnce(o, Biquad::Kind::HighPass, 150.0, 0.7071, kR);
        fadeOut(o, 0.05);
    }
    return out;
}

// ---------------------------------------------------------------- drums

Buffer kick(double punch) {
    Buffer out(samplesFor(0.45, kR), 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        // With punch 1 the pitch starts at 668 Hz. The 500 Hz part is mostly gone after 5 ms and
        // is heard as the beater's click; the rest settles toward 48 Hz.
        const double hz = 48.0 + 120.0 * std::exp(-t * 28.0) + 500.0 * punch * std::exp(-t * 400.0);
        out[i] = std::sin(kTwoPi * phase) * std::exp(-t * 7.0) * std::min(1.0, t / 0.0005);
        // Phase is accumulated because the pitch moves; sin of hz times t would give the wrong
        // frequency during the sweep.
        phase += hz / kR;
    }
    for (double& x : out)
        x = std::tanh(1.5 * x);
    fadeOut(out, 0.03);
    return out;
}

// One noise draw per sample feeds both filters for the wires, while two sines form the shell, the
// lower falling from 240 to 180 Hz. The shell decays nearly twice as fast as the noise.
Buffer snare(Rng& rng, double body) {
    Buffer out(samplesFor(0.35, kR), 0.0);
    Biquad bp(Biquad::Kind::BandPass, 4200.0, 0.6, kR);
    Biquad hp(Biquad::Kind::HighPass, 1500.0, 0.7071, kR);
    double p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        const double n = rng.bipolar();
        const double noise = (0.7 * bp.process(n) + 0.5 * hp.process(n)) * std::exp(-t * 16.0);
        const double tone =
            body * (std::sin(kTwoPi * p1) + 0.5 * std::sin(kTwoPi * p2)) * std::exp(-t * 30.0);
        p1 += (180.0 + 60.0 * std::exp(-t * 50.0)) / kR;
        p2 += 330.0 / kR;
        out[i] = (noise * 1.4 + tone) * std::min(1.0, t / 0.0008);
    }
    for (double& x : out)
        x = std::tanh(1.3 * x);
    fadeOut(out, 0.03);
    return out;
}

// The envelope takes the larger of slap and room, not their sum, so it stays at or below 1.
Buffer clap(Rng& rng) {
    Buffer out(samplesFor(0.3, kR), 0.0);
    Biquad bp(Biquad::Kind::BandPass, 1400.0, 1.2, kR);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        // Three quick slaps, then the room.
        double env = std::exp(-t * 12.0);
        for (double at : {0.0, 0.011, 0.022})
            if (t >= at && t < at + 0.01) env = std::max(env, std::exp(-(t - at) * 200.0));
        out[i] = bp.process(rng.bipolar()) * env * 2.0;
    }
    fadeOut(out, 0.02);
    return out;
}

// Open and closed differ only in length and decay. Each square peaks at 0.5, so six of them at
// 0.15 add at most 0.45 beside the noise.
Buffer hat(Rng& rng, bool open) {
    Buffer out(samplesFor(open ? 0.4 : 0.09, kR), 0.0);
    // Metallic: six detuned squares under the noise, as a drum machine's cymbals do.
    const double freqs[] = {2052.0, 3044.0, 3696.0, 5227.0, 5400.0, 8000.0};
    Square sq[6];
    Biquad hp(Biquad::Kind::HighPass, 7000.0, 0.7071, kR);
    Biquad bp(Biquad::Kind::BandPass, 10000.0, 0.8, kR);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        double metal = 0;
        for (int k = 0; k < 6; ++k)
            metal += sq[k].next(freqs[k]);
        const double x = hp.process(0.6 * rng.bipolar() + 0.15 * metal);
        out[i] = bp.process(x) * 0.6 + x * 0.6;
        out[i] *= std::exp(-t * (open ? 9.0 : 55.0));
    }
    fadeOut(out, 0.01);
    return out;
}

// Like the hat but with the metal far below the noise, a lower high-pass and a slow decay that is
// under 1 % by the end.
Buffer crash(Rng& rng) {
    Buffer out(samplesFor(2.2, kR), 0.0);
    const double freqs[] = {3105.0, 4310.0, 5120.0, 6480.0, 7213.0, 8140.0};
    Square sq[6];
    Biquad hp(Biquad::Kind::HighPass, 4500.0, 0.7071, kR);
    Biquad lp(Biquad::Kind::LowPass, 12000.0, 0.7071, kR);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        double metal = 0;
        for (int k = 0; k < 6; ++k)
            metal += sq[k].next(freqs[k]);
        out[i] = lp.process(hp.process(rng.bipolar() + 0.1 * metal)) * std::exp(-t * 2.2) *
                 std::min(1.0, t / 0.001);
    }
    fadeOut(out, 0.2);
    return out;
}

// The pitch starts at one and a half times hz and settles on it: 150 Hz falling to 100 for hz =
// 100.
Buffer tom(double hz) {
    Buffer out(samplesFor(0.5, kR), 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        out[i] = std::sin(kTwoPi * phase) * std::exp(-t * 8.0);
        phase += hz * (1.0 + 0.5 * std::exp(-t * 20.0)) / kR;
    }
    for (double& x : out)
        x = std::tanh(1.4 * x);
    fadeOut(out, 0.03);
    return out;
}

// ---------------------------------------------------------------- the desk

Desk::Desk(double bpm, int bars, double swing)
    : beat_(60.0 / bpm), swing_(swing), frames_(samplesFor(bars * 4 * 60.0 / bpm, kR)) {
    // Every bus is one loop long from the start; bars have four beats, so 4 bars at 120 bpm make 8
    // s or 352800 frames.
    for (Stereo& b : buses_) {
        b.l.assign(frames_, 0.0);
        b.r.assign(frames_, 0.0);
    }
}

std::int64_t Desk::frameOf(double beat) const {
    // Swing moves the second eighth of every beat later, toward the triplet.
    const double whole = std::floor(beat);
    // Floor keeps the fraction in 0..1 for negative beats too. With swing 1/3, a fraction of 0.5
    // becomes 0.667 and 0.75 becomes 0.833, while whole beats stay put and the order of notes is
    // kept.
    const double f = beat - whole;
    double bent = f;
    if (swing_ > 0)
        bent = f < 0.5 ? f * (1.0 + 2.0 * swing_ * 0.5) : 0.5 + swing_ * 0.5 + (f - 0.5) * (1.0 - swing_);
    // Not wrapped here: the result can be negative or past the loop, and callers pass it to a
    // wrapping mix.
    return static_cast<std::int64_t>(std::llround((whole + bent) * beat_ * kR));
}

void Desk::put(Bus bus, const Buffer& mono, double beat, double gain, double pan) {
    // Pan maps to 0..90 degrees. Centre gives 45, where cosine times root two is 1, so a centred
    // sound keeps its gain; hard left gives 1.41 and 0.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * std::numbers::pi;
    Stereo& b = buses_[static_cast<int>(bus)];
    const std::int64_t at = frameOf(beat);
    mixWrapped(b.l, mono, at, gain * std::cos(angle) * std::numbers::sqrt2);
    mixWrapped(b.r, mono, at, gain * std::sin(angle) * std::numbers::sqrt2);
}

void Desk::put(Bus bus, const Stereo& s, double beat, double gain) {
    Stereo& b = buses_[static_cast<int>(bus)];
    const std::int64_t at = frameOf(beat);
    mixWrapped(b.l, s.l, at, gain);
    mixWrapped(b.r, s.r, at, gain);
}

namespace {

// A comb or all-pass over a loop, run twice round so that its state at the start is what the end
// of the previous pass left.
void combLoop(Buffer& out, const Buffer& in, std::size_t delay, double feedback, double damp) {
    const std::size_t n = in.size();
    Buffer y(n, 0.0);
    double lp = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            // Taking delay modulo n first keeps the unsigned index from underflowing when the loop
            // is shorter than the delay.
            const double d = y[(i + n - delay % n) % n];
            // Damping inside the feedback path makes each repeat duller than the last, as air and
            // walls do.
            lp = d * (1.0 - damp) + lp * damp;
            y[i] = in[i] + lp * feedback;
        }
    for (std::size_t i = 0; i < n; ++i)
        out[i] += y[(i + n - delay % n) % n];
}

void allPassLoop(Buffer& buf, std::size_t delay, double g) {
    const std::size_t n = buf.size();
    // Both passes need the untouched input, so the result is built in y and copied back only at
    // the end.
    const Buffer in = buf;
    Buffer y(n, 0.0);
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + n - delay % n) % n;
            y[i] = -g * in[i] + in[j] + g * y[j];
        }
    buf = y;
}

// A small hall: eight damped combs and four all-passes per ear, lengths spread between the ears.
Stereo room(const Stereo& send, double size) {
    static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kPasses[] = {556, 441, 341, 225};
    Stereo out{Buffer(send.l.size(), 0.0), Buffer(send.r.size(), 0.0)};
    // Must stay below 1 or the combs would grow: size 0.8 gives 0.924, and size 1 gives 0.98.
    const double feedback = 0.7 + 0.28 * size;
    for (int ear = 0; ear < 2; ++ear) {
        const Buffer& in = ear == 0 ? send.l : send.r;
        Buffer& o = ear == 0 ? out.l : out.r;
        // The right ear's delays are 23 samples longer, which decorrelates the two tails. Combs
        // add up in parallel, then the all-passes run one after another on that sum to thicken it.
        const int spread = ear == 0 ? 0 : 23;
        for (int c : kCombs)
            combLoop(o, in, static_cast<std::size_t>(c + spread), feedback, 0.3);
        for (int a : kPasses)
            allPassLoop(o, static_cast<std::size_t>(a + spread), 0.5);
        for (double& x : o)
            x *= 0.06;
    }
    return out;
}

// Ping-pong echo: left repeats land right and back.
Stereo echo(const Stereo& send, std::size_t delay, double feedback) {
    const std::size_t n = send.l.size();
    Stereo y{Buffer(n, 0.0), Buffer(n, 0.0)};
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + n - delay % n) % n;
            // The mono sum enters on the left only, and each side feeds the other. At feedback
            // 0.35 an input returns left at 1, right at 0.35, then left at about 0.12.
            y.l[i] = (send.l[j] + send.r[j]) * 0.5 + feedback * y.r[j];
            y.r[i] = feedback * y.l[j];
        }
    filterLoop(y.l, Biquad::Kind::LowPass, 3500.0, 0.7071, kR);
    filterLoop(y.r, Biquad::Kind::LowPass, 3500.0, 0.7071, kR);
    filterLoop(y.l, Biquad::Kind::HighPass, 250.0, 0.7071, kR);
    filterLoop(y.r, Biquad::Kind::HighPass, 250.0, 0.7071, kR);
    return y;
}

} // namespace

// Run after all notes are placed and settings chosen. The bass is filtered in its own bus, so
// buses_ holds the filtered bass afterwards.
Stereo Desk::mix() {
    Stereo out{Buffer(frames_, 0.0), Buffer(frames_, 0.0)};
    Stereo reverbSend{Buffer(frames_, 0.0), Buffer(frames_, 0.0)};
    Stereo echoSend{Buffer(frames_, 0.0), Buffer(frames_, 0.0)};
    for (int b = 0; b < static_cast<int>(Bus::Count); ++b) {
        Stereo& s = buses_[b];
        const BusSettings& set = settings_[b];
        if (static_cast<Bus>(b) == Bus::Bass) {
            filterLoop(s.l, Biquad::Kind::LowPass, 3000.0, 0.7071, kR);
            filterLoop(s.r, Biquad::Kind::LowPass, 3000.0, 0.7071, kR);
        }
        for (std::size_t i = 0; i < frames_; ++i) {
            // Sends are taken after the gain, so turning a bus down lowers its reverb and echo
            // too.
            const double l = s.l[i] * set.gain, r = s.r[i] * set.gain;
            out.l[i] += l;
            out.r[i] += r;
            reverbSend.l[i] += l * set.reverb;
            reverbSend.r[i] += r * set.reverb;
            echoSend.l[i] += l * set.echo;
            echoSend.r[i] += r * set.echo;
        }
    }
    const Stereo wet = room(reverbSend, roomSize);
    // The delay follows the tempo: 0.75 beats at 120 bpm is 0.375 s, or 16538 frames.
    const Stereo rep = echo(echoSend, static_cast<std::size_t>(std::llround(echoBeats * beat_ * kR)), 0.35);
    for (std::size_t i = 0; i < frames_; ++i) {
        out.l[i] += wet.l[i] + rep.l[i];
        out.r[i] += wet.r[i] + rep.r[i];
    }
    filterLoop(out.l, Biquad::Kind::HighPass, 28.0, 0.7071, kR);
    filterLoop(out.r, Biquad::Kind::HighPass, 28.0, 0.7071, kR);
    return out;
}

} // namespace synth::music
