// Sounds placed in the world, heard through OpenAL's stereo wave-file output: a source to the left
// of the listener is louder in the left channel (and one to the right in the right), a far source
// is fainter than a near one by its distance, and an unplaced source (the rider's own bike, the
// music) is centred. Each source plays a tone of its own, so the file is read by frequency, not
// by time.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "audio_wave.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

using namespace rl;
using namespace rl::audiotest;

namespace {

struct Stereo {
    Recording left, right;
};

Stereo readStereo(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    Stereo s;
    if (!f) return s;
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    s.left.rate = s.right.rate = info.samplerate;
    if (info.channels != 2) return s;
    for (std::size_t i = 0; i + 1 < all.size(); i += 2) {
        s.left.samples.push_back(all[i]);
        s.right.samples.push_back(all[i + 1]);
    }
    return s;
}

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

AudioSource& source(World& w, const char* name, AudioClip& clip, Vec3 at, bool placed) {
    GameObject& go = w.CreateGameObject(name);
    go.transform().setPosition(at);
    AudioSource& s = go.AddComponent<AudioSource>();
    s.clip = &clip;
    s.loop = true;
    s.spatialBlend = placed ? 1.0f : 0.0f;
    s.minDistance = 1;
    s.Play();
    return s;
}

} // namespace

TEST(AudioPlaceWave, LeftRightNearFarAndCentred) {
    const fs::path out = tempPath("placed.wav");
    auto left = std::make_unique<AudioClip>(sine(440.0, 1.0, 44100, 0.15f));
    auto right = std::make_unique<AudioClip>(sine(660.0, 1.0, 44100, 0.15f));
    auto nearTone = std::make_unique<AudioClip>(sine(880.0, 1.0, 44100, 0.15f));
    auto farTone = std::make_unique<AudioClip>(sine(1320.0, 1.0, 44100, 0.15f));
    auto centred = std::make_unique<AudioClip>(sine(1760.0, 1.0, 44100, 0.15f));
    {
        World w;
        w.makeCurrent();
        w.runFrame(0.0);
        auto device = AudioDevice::openWaveFile(out, 2);
        if (device == nullptr)
            GTEST_SKIP()
                << "OpenAL's writer of this process was set up mono by an earlier test (ctest runs each "
                   "test in a process of its own)";
        ASSERT_TRUE(audio::enableDevice(w, std::move(device)));
        // The ears away from the origin and turned round (looking along -z): left is +x there.
        GameObject& ears = w.CreateGameObject("Camera");
        ears.transform().setPosition(Vec3{100, 0, 50});
        ears.transform().setRotation(math::Euler(0, 180, 0));
        ears.AddComponent<AudioListener>();
        const Vec3 at{100, 0, 50};
        source(w, "Opponent", *left, at + Vec3{5, 0, 0}, true);
        source(w, "Siren", *right, at + Vec3{-5, 0, 0}, true);
        source(w, "Buffalo", *nearTone, at + Vec3{0, 0, -2}, true);
        source(w, "Water", *farTone, at + Vec3{0, 0, -20}, true);
        source(w, "OwnBike", *centred, Vec3{-400, 0, 900}, false); // far off, yet centred and full
        playFor(w, 1.2);
    } // the world closes the output, which completes the file

    const Stereo rec = readStereo(out);
    ASSERT_EQ(rec.left.rate, 44100);
    ASSERT_GT(rec.left.samples.size(), 44100u / 2) << "the file holds stereo sound";
    const std::size_t from = firstSound(rec.left) + 4410, count = 22050;
    ASSERT_LT(from + count, rec.left.samples.size());
    auto l = [&](double hz) { return power(rec.left, from, count, hz); };
    auto r = [&](double hz) { return power(rec.right, from, count, hz); };

    EXPECT_GT(l(440), 3.0 * r(440)) << "a source to the left is louder in the left channel";
    EXPECT_GT(r(660), 3.0 * l(660)) << "a source to the right is louder in the right channel";
    // Ten times the distance: a tenth of the amplitude, a hundredth of the power.
    EXPECT_GT(l(880) + r(880), 30.0 * (l(1320) + r(1320))) << "distance makes a source fainter";
    EXPECT_GT(l(1320) + r(1320), 1e-6) << "but still heard";
    EXPECT_NEAR(l(1760) / r(1760), 1.0, 0.2) << "an unplaced source is centred";
    EXPECT_GT(l(1760), l(1320)) << "an unplaced source does not fade with distance";
}
