// The loudness measure against signals whose loudness is known: the broadcast reference tone,
// both gates, a loop measured round its seam, and peaks that fall between samples.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "loudness.hpp"

namespace {

using loudness::Channels;

std::vector<double> sine(double hz, double amplitude, double seconds, int rate, double phase = 0) {
    std::vector<double> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase);
    return s;
}

double dB(double db) {
    return std::pow(10.0, db / 20.0);
}

TEST(Loudness, ReferenceToneIsItsOwnLevel) {
    // A 1 kHz tone at -23 dBFS in both channels reads -23 LUFS, at any of the rates we use.
    for (int rate : {22050, 44100, 48000}) {
        const auto tone = sine(1000, dB(-23), 10, rate);
        EXPECT_NEAR(loudness::integrated({tone, tone}, rate, false), -23.0, 0.1) << rate << " Hz";
        // Mono counts once: 3 LU less than the same tone in both ears.
        EXPECT_NEAR(loudness::integrated({tone}, rate, false), -26.0, 0.1) << rate << " Hz";
    }
}

TEST(Loudness, KWeightingFavoursThePresenceBandOverTheBass) {
    const int rate = 48000;
    const auto low = sine(40, dB(-20), 5, rate), high = sine(4000, dB(-20), 5, rate);
    const double l = loudness::integrated({low}, rate, false), h = loudness::integrated({high}, rate, false);
    EXPECT_LT(l, -23.0 - 0.5) << "40 Hz is weighted down";
    EXPECT_GT(h, -23.0 + 2.0) << "4 kHz is weighted up by the shelf";
}

TEST(Loudness, SilenceAndQuietPassagesAreGatedOut) {
    const int rate = 48000;
    // Ten seconds of tone then ten of silence: the silence is under the absolute gate.
    auto tone = sine(1000, dB(-20), 10, rate);
    std::vector<double> withSilence = tone;
    withSilence.resize(tone.size() * 2, 0.0);
    EXPECT_NEAR(loudness::integrated({withSilence}, rate, false), -23.0, 0.15);
    // A passage 20 LU down is under the relative gate; one 5 LU down is not.
    auto quiet = sine(1000, dB(-40), 10, rate), mid = sine(1000, dB(-25), 10, rate);
    std::vector<double> a = tone, b = tone;
    a.insert(a.end(), quiet.begin(), quiet.end());
    b.insert(b.end(), mid.begin(), mid.end());
    EXPECT_NEAR(loudness::integrated({a}, rate, false), -23.0, 0.2);
    EXPECT_LT(loudness::integrated({b}, rate, false), -24.0);
    EXPECT_TRUE(std::isinf(loudness::integrated({std::vector<double>(48000, 0.0)}, rate, false)));
}

TEST(Loudness, ShortLoopsMeasureAsTheyRepeatAndShortCuesAsOneBlock) {
    const int rate = 22050;
    // 0.2 s of a 1 kHz tone, a whole number of cycles: as a loop it is the endless tone.
    const auto shortLoop = sine(1000, dB(-20), 0.2, rate);
    EXPECT_NEAR(loudness::integrated({shortLoop}, rate, true), -23.0, 0.1);
    // As a one-shot it is measured as one block of its own length, not lost to the gate.
    EXPECT_NEAR(loudness::integrated({shortLoop}, rate, false), -23.0, 0.5);
}

TEST(Loudness, TruePeakFindsWhatFallsBetweenSamples) {
    const int rate = 44100;
    // A quarter-rate tone sampled 45 degrees off its crests: every sample is 3 dB under the peak.
    const auto tone = sine(rate / 4.0, dB(-6), 1, rate, std::numbers::pi / 4);
    EXPECT_NEAR(loudness::samplePeakDb({tone}), -9.0, 0.05);
    EXPECT_NEAR(loudness::truePeakDb({tone}, true), -6.0, 0.3);
    // A loop's reconstruction runs across the seam: a jump there is an overshoot.
    std::vector<double> step(2000, 0.5);
    step.back() = -0.5;
    EXPECT_GT(loudness::truePeakDb({step}, true), loudness::truePeakDb({step}, false));
}

} // namespace
