// A game's sources heard end to end: AudioSource state, mirrored by the world's audio system
// onto OpenAL's wave-file output, checked in the samples that reach the file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "audio_wave.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

using namespace rl;
using namespace rl::audiotest;

namespace {

// Runs frames at the pace of the wall clock, as the window does, for `seconds`.
void playFor(World& w, double seconds) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::duration<double>(seconds);
    auto last = clock::now();
    while (clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        const auto now = clock::now();
        w.runFrame(std::chrono::duration<double>(now - last).count());
        last = now;
    }
}

} // namespace

TEST(AudioSourceWave, LoopingPitchedSourceWithAOneShotOverIt) {
    const fs::path out = tempPath("source.wav");
    auto tone = std::make_unique<AudioClip>(sine(440.0, 1.0));
    auto chirp = std::make_unique<AudioClip>(sine(1760.0, 0.45, 44100, 0.4f));
    {
        World w;
        w.makeCurrent();
        w.runFrame(0.0);
        auto device = AudioDevice::openWaveFile(out);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(audio::enableDevice(w, std::move(device)));

        GameObject& go = w.CreateGameObject("Engine");
        AudioSource& s = go.AddComponent<AudioSource>();
        s.clip = tone.get();
        s.loop = true;
        s.pitch = 1.5f;
        s.volume = 0.8f;
        s.Play();
        playFor(w, 1.0);
        s.PlayOneShot(chirp.get());
        playFor(w, 0.5);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_TRUE(s.oneShots().empty()) << "the 0.45 s one-shot ran out in 0.3 s at pitch 1.5";
        EXPECT_EQ(w.service<audio::AudioSystem>().outputVoiceCount(), 1u);
        s.Stop();
        playFor(w, 0.4);
        EXPECT_EQ(w.service<audio::AudioSystem>().outputVoiceCount(), 0u);
    } // the world closes the output, which completes the file

    const Recording rec = readWave(out);
    ASSERT_EQ(rec.rate, 44100);
    const std::size_t start = firstSound(rec);
    ASSERT_LT(start, rec.samples.size());
    const auto at = [&](double s) { return start + static_cast<std::size_t>(s * rec.rate); };
    const std::size_t win = static_cast<std::size_t>(0.05 * rec.rate);

    // The 440 Hz clip at pitch 1.5 sounds at 660 Hz; the one-shot takes the source's pitch too.
    EXPECT_NEAR(zeroCrossingHz(rec, at(0.05), at(0.9) - at(0.05)), 660.0, 5.0);

    std::vector<std::size_t> chirpFrames;
    std::size_t loopFrames = 0, frames = 0;
    for (std::size_t f = at(0.0); f + win <= at(1.45); f += win, ++frames) {
        if (power(rec, f, win, 2640.0) > 0.005) chirpFrames.push_back(f);
        if (power(rec, f, win, 660.0) > 0.02) ++loopFrames;
    }
    EXPECT_EQ(loopFrames, frames) << "the loop sounds throughout, one-shot or not";
    ASSERT_GE(chirpFrames.size(), 4u) << "the one-shot is audible over the loop";
    EXPECT_LE(chirpFrames.size(), 8u);
    EXPECT_GT(chirpFrames.front(), at(0.85));
    EXPECT_LT(chirpFrames.front(), at(1.2));

    // Stopped: the last part of the file is quiet.
    ASSERT_GT(rec.samples.size(), at(1.6) + win * 4);
    EXPECT_LT(power(rec, rec.samples.size() - win * 4, win * 4, 660.0), 1e-6);
}
