// The bikes' engines, one kind per bike: a single, a parallel twin, an inline four, a big V-twin
// and the patrol bike's V4. Each kind has three loops for the three layers the bike mixes:
//   idle     the engine ticking over, played at its own pitch while the bike stands or idles;
//   high     on load, throttle open: full combustion, deep pulses, intake roar;
//   low      off load, throttle shut: the overrun, thin and uneven, with pops and crackle
//            in the exhaust.
// The high and low layers are played faster as the revs rise (pitch 1.2 at idle revs, 2.2 where
// the automatic gearbox shifts up, up to 3 at the limiter), so they are recorded at a base speed
// well below the top: the firing rate below is that base speed's.
//
// A loop is a whole number of crank cycles (720 degrees); each cylinder's firing is an exhaust
// pulse (a decaying pipe resonance over a low thump and a breath of combustion noise) placed at
// its crank angle with a little cycle-to-cycle spread, mixed round the loop's end, then coloured
// by the silencer and filtered round the loop, so the seam is a cycle like any other.
#include <cmath>

#include "instruments.hpp"
#include "sounds.hpp"

namespace synth {
namespace {

struct EngineKind {
    std::vector<double> firing; // crank positions of the firings, in cycles (0..1 of 720 degrees)
    double idleCycles;          // crank cycles per second of the idle loop
    double baseCycles;          // of the high and low loops at pitch 1
    double pipeHz, pipe2Hz;     // exhaust resonances
    double ring;                // decay of the pipe resonance, seconds
    double thump;               // weight of the low pressure pulse
    double noise;               // combustion noise
    double silencer;            // low-pass of the silencer, Hz
    double spread;              // cycle-to-cycle variation of each firing, 0..1
    double lope;                // idle unevenness: some idle firings come weak
    double pops;                // overrun pops per second
    double whine;               // mechanical whine (cam chain, gears) in crank orders
    double intake;              // intake roar on load
    std::uint64_t seed;
};

enum class Layer { Idle, High, Low };

// One exhaust pulse: the sharp crack of the exhaust valve opening (a short burst of broadband
// pressure), the header pipe ringing in its first modes (a pipe open at the end rings at odd
// multiples of its fundamental, each dying faster than the one below), a low pressure thump and
// a breath of combustion noise.
Buffer pulse(const EngineKind& k, double strength, double offset, Rng& rng, bool idle) {
    const double ring = k.ring * (idle ? 1.3 : 1.0);
    const std::size_t n = samplesFor(ring * 7.0 + 0.004);
    Buffer p(n, 0.0);
    const double detune = 1.0 + 0.03 * rng.bipolar();
    double phases[4];
    for (double& ph : phases)
        ph = 0.3 * rng.bipolar();
    double crack = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = offset + static_cast<double>(i) / kRate;
        double pipe = 0.0;
        for (int m = 0; m < 4; ++m) {
            const double mode = 2.0 * m + 1.0;
            pipe += std::exp(-t * (1.0 + 0.6 * m) / ring) / std::pow(mode, 0.7) *
                    std::sin(kTwoPi * k.pipeHz * detune * mode * t + phases[m]);
        }
        pipe += 0.45 * std::exp(-t / ring) * std::sin(kTwoPi * k.pipe2Hz * detune * t);
        const double thump = k.thump * std::exp(-t / (ring * 1.8)) * std::sin(kTwoPi * k.pipeHz * 0.35 * t);
        // The crack: white noise through a one-pole smoother, gone in about a millisecond.
        crack += 0.6 * (rng.bipolar() - crack);
        const double bang = 1.2 * crack * std::exp(-t / 0.0009);
        const double hiss = k.noise * rng.bipolar() * std::exp(-t / (ring * 0.35));
        p[i] = strength * (thump + pipe + bang + hiss);
    }
    return p;
}

// A sharp exhaust pop: a crack of bright noise over a short low thud.
Buffer pop(Rng& rng, double size) {
    const std::size_t n = samplesFor(0.05);
    Buffer p(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        p[i] = size * (rng.bipolar() * std::exp(-t * 260.0) +
                       0.6 * std::sin(kTwoPi * 95.0 * t) * std::exp(-t * 70.0));
    }
    filterOnce(p, Biquad::Kind::HighPass, 180.0);
    return p;
}

Sound engineLayer(const EngineKind& k, Layer layer) {
    const double seconds = 2.0;
    const double cps = layer == Layer::Idle ? k.idleCycles : k.baseCycles;
    const auto cycles = static_cast<int>(std::lround(cps * seconds));
    const std::size_t n = samplesFor(seconds);
    const double period = static_cast<double>(n) / cycles;
    Rng rng(k.seed * 10 + static_cast<std::uint64_t>(layer));
    Buffer out(n, 0.0);
    const double load = layer == Layer::High ? 1.0 : layer == Layer::Low ? 0.35 : 0.6;
    for (int c = 0; c < cycles; ++c)
        for (std::size_t cyl = 0; cyl < k.firing.size(); ++cyl) {
            const double jitter = 0.012 * k.spread * rng.bipolar(); // of a cycle
            const double at = period * (c + k.firing[cyl] + jitter);
            double strength = load * (1.0 + k.spread * 0.35 * rng.bipolar());
            if (layer == Layer::Idle && rng.uniform() < k.lope) strength *= 0.35;
            // The overrun burns little and unevenly: whole firings go missing.
            if (layer == Layer::Low && rng.uniform() < 0.3) strength *= 0.15;
            const auto start = static_cast<std::int64_t>(std::ceil(at));
            const double offset = (static_cast<double>(start) - at) / kRate;
            mixWrapped(out, pulse(k, strength, offset, rng, layer == Layer::Idle), start);
        }
    // Mechanical whine at a fixed crank order: it rises with the revs like everything else.
    if (k.whine > 0) {
        const double hz = std::round(cps * seconds * 12.0) / seconds; // whole cycles per loop
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            out[i] += k.whine * (layer == Layer::High ? 1.0 : 0.7) * std::sin(kTwoPi * hz * t);
        }
    }
    Buffer noise = loopNoise(rng, n);
    if (layer == Layer::High && k.intake > 0) {
        // Intake roar: band of noise breathing with the firing rate.
        Buffer roar = noise;
        filterLoop(roar, Biquad::Kind::BandPass, 900.0, 0.8);
        const auto breath = static_cast<double>(cycles * static_cast<int>(k.firing.size())) / seconds;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            out[i] += k.intake * roar[i] * (0.6 + 0.4 * std::sin(kTwoPi * breath * t));
        }
    }
    if (layer == Layer::Low) {
        // Overrun: valve clatter under a thinner exhaust, and pops now and then.
        Buffer clatter = noise;
        filterLoop(clatter, Biquad::Kind::BandPass, 2800.0, 1.5);
        for (std::size_t i = 0; i < n; ++i)
            out[i] += 0.25 * clatter[i];
        const auto count = static_cast<int>(std::lround(k.pops * seconds));
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(n));
            mixWrapped(out, pop(rng, 0.8 + 0.8 * rng.uniform()), at);
            if (rng.uniform() < 0.5) // pops come in little bursts
                mixWrapped(out, pop(rng, 0.5 + 0.5 * rng.uniform()),
                           at + static_cast<std::int64_t>(samplesFor(0.03 + 0.04 * rng.uniform())));
        }
    }
    // The silencer: low-passed, and a little saturated where the pulses are strongest.
    filterLoop(out, Biquad::Kind::LowPass, k.silencer * (layer == Layer::Low ? 1.3 : 1.0));
    filterLoop(out, Biquad::Kind::HighPass, 35.0);
    // The silencer's packing clips the strongest pulses a little: on load more than off.
    normalize(out, 1.0);
    const double drive = layer == Layer::High ? 2.6 : 1.8;
    for (double& x : out)
        x = std::tanh(drive * x) / std::tanh(drive);
    removeDc(out);
    return mono(std::move(out));
}

// The street bike: a parallel twin with a 270-degree crank, firing 270 and 450 degrees apart.
const EngineKind kTwin{.firing = {0.0, 0.375},
                       .idleCycles = 9.0,
                       .baseCycles = 27.0,
                       .pipeHz = 190.0,
                       .pipe2Hz = 470.0,
                       .ring = 0.010,
                       .thump = 0.35,
                       .noise = 0.4,
                       .silencer = 3600.0,
                       .spread = 0.4,
                       .lope = 0.12,
                       .pops = 2.0,
                       .whine = 0.0,
                       .intake = 0.25,
                       .seed = 11};
// The trail bike: a big single, one hard thump every other turn, lumpy at idle.
const EngineKind kSingle{.firing = {0.0},
                         .idleCycles = 10.0,
                         .baseCycles = 26.5,
                         .pipeHz = 160.0,
                         .pipe2Hz = 410.0,
                         .ring = 0.014,
                         .thump = 0.5,
                         .noise = 0.5,
                         .silencer = 3200.0,
                         .spread = 0.7,
                         .lope = 0.25,
                         .pops = 3.5,
                         .whine = 0.0,
                         .intake = 0.2,
                         .seed = 12};
// The sport bike: an inline four, even firings every 180 degrees, revs and howls.
const EngineKind kFour{.firing = {0.0, 0.25, 0.5, 0.75},
                       .idleCycles = 9.5,
                       .baseCycles = 35.0,
                       .pipeHz = 330.0,
                       .pipe2Hz = 760.0,
                       .ring = 0.006,
                       .thump = 0.2,
                       .noise = 0.5,
                       .silencer = 5500.0,
                       .spread = 0.2,
                       .lope = 0.04,
                       .pops = 1.5,
                       .whine = 0.03,
                       .intake = 0.45,
                       .seed = 13};
// The cruiser: a narrow-angle V-twin, firings 315 and 405 degrees apart, slow and deep.
const EngineKind kVTwin{.firing = {0.0, 0.4375},
                        .idleCycles = 7.0,
                        .baseCycles = 18.0,
                        .pipeHz = 150.0,
                        .pipe2Hz = 330.0,
                        .ring = 0.016,
                        .thump = 0.6,
                        .noise = 0.35,
                        .silencer = 2600.0,
                        .spread = 0.6,
                        .lope = 0.3,
                        .pops = 2.5,
                        .whine = 0.0,
                        .intake = 0.15,
                        .seed = 14};
// The patrol bike: a V4, uneven pairs of firings, a smooth, heavy hum under its siren.
const EngineKind kV4{.firing = {0.0, 0.125, 0.5, 0.625},
                     .idleCycles = 8.5,
                     .baseCycles = 30.0,
                     .pipeHz = 240.0,
                     .pipe2Hz = 600.0,
                     .ring = 0.008,
                     .thump = 0.3,
                     .noise = 0.4,
                     .silencer = 3800.0,
                     .spread = 0.3,
                     .lope = 0.08,
                     .pops = 1.5,
                     .whine = 0.015,
                     .intake = 0.3,
                     .seed = 15};

} // namespace

std::vector<SoundRecipe> engineSounds() {
    // clang-format off
    return {
        {"engine_twin_idle", Kind::Engine, true, "parallel twin (street bike): idle", [] { return engineLayer(kTwin, Layer::Idle); }},
        {"engine_twin_high", Kind::Engine, true, "parallel twin: on load", [] { return engineLayer(kTwin, Layer::High); }},
        {"engine_twin_low", Kind::Engine, true, "parallel twin: overrun", [] { return engineLayer(kTwin, Layer::Low); }},
        {"engine_single_idle", Kind::Engine, true, "single (trail bike): idle", [] { return engineLayer(kSingle, Layer::Idle); }},
        {"engine_single_high", Kind::Engine, true, "single: on load", [] { return engineLayer(kSingle, Layer::High); }},
        {"engine_single_low", Kind::Engine, true, "single: overrun", [] { return engineLayer(kSingle, Layer::Low); }},
        {"engine_four_idle", Kind::Engine, true, "inline four (sport bike): idle", [] { return engineLayer(kFour, Layer::Idle); }},
        {"engine_four_high", Kind::Engine, true, "inline four: on load", [] { return engineLayer(kFour, Layer::High); }},
        {"engine_four_low", Kind::Engine, true, "inline four: overrun", [] { return engineLayer(kFour, Layer::Low); }},
        {"engine_vtwin_idle", Kind::Engine, true, "V-twin (cruiser): idle", [] { return engineLayer(kVTwin, Layer::Idle); }},
        {"engine_vtwin_high", Kind::Engine, true, "V-twin: on load", [] { return engineLayer(kVTwin, Layer::High); }},
        {"engine_vtwin_low", Kind::Engine, true, "V-twin: overrun", [] { return engineLayer(kVTwin, Layer::Low); }},
        {"engine_v4_idle", Kind::Engine, true, "V4 (patrol bike): idle", [] { return engineLayer(kV4, Layer::Idle); }},
        {"engine_v4_high", Kind::Engine, true, "V4: on load", [] { return engineLayer(kV4, Layer::High); }},
        {"engine_v4_low", Kind::Engine, true, "V4: overrun", [] { return engineLayer(kV4, Layer::Low); }},
    };
    // clang-format on
}

} // namespace synth
