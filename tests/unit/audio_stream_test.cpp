// Long sounds stream: loading keeps only the file, a stream reads it in order and goes round, and
// the device plays it through a few buffers refilled as it goes, heard in OpenAL's wave output.
#include "audio_wave.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/sound_data.hpp"
#include "platform/scene/assets.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using namespace rl::audiotest;

// A stereo file long enough to stream: left and right hold different tones.
fs::path writeLong(const std::string& name, int format, double seconds,
                   std::vector<float>* samples = nullptr) {
    const fs::path path = tempPath(name);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        s[2 * i] = static_cast<float>(0.4 * std::sin(kTwoPi * 441.0 * t));
        s[2 * i + 1] = static_cast<float>(0.3 * std::sin(kTwoPi * 661.5 * t));
    }
    sf_writef_float(f, s.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
    if (samples) *samples = s;
    return path;
}

} // namespace

TEST(SoundStream, LongFileLoadsAsAStreamThatGoesRound) {
    std::vector<float> written;
    const fs::path path = writeLong("long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 12.5, &written);
    const auto sound = rl::SoundData::load(path);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->streamed());
    EXPECT_TRUE(sound->floatSamples().empty() && sound->int16Samples().empty()) << "nothing decoded at load";
    EXPECT_EQ(sound->frames(), written.size() / 2);
    EXPECT_NEAR(sound->lengthSeconds(), 12.5, 1e-6);

    const auto whole = rl::SoundData::load(path, rl::SoundData::Keep::Decoded);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->streamed());
    EXPECT_EQ(whole->frames(), sound->frames());

    // Once and a half round, in odd-sized reads: the frames come in order and start again.
    rl::SoundStream s(*sound);
    ASSERT_TRUE(s.ok());
    const std::size_t n = sound->frames();
    std::vector<float> got;
    std::vector<float> chunk(2 * 3001);
    while (got.size() < 3 * n) {
        const std::size_t frames = s.read(chunk, true);
        ASSERT_GT(frames, 0u);
        got.insert(got.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * frames));
    }
    for (std::size_t i = 0; i < 3 * n; i += 997)
        ASSERT_EQ(got[i], written[i % (2 * n)]) << "sample " << i;

    // Without looping the stream ends with the sound.
    rl::SoundStream once(*sound);
    std::size_t total = 0;
    for (std::size_t frames = 1; frames > 0; total += frames)
        frames = once.read(chunk, false);
    EXPECT_EQ(total, n);
    EXPECT_EQ(once.read(chunk, false), 0u);
}

TEST(SoundStream, MissingFileAndShortSoundsDoNotStream) {
    const auto shortOne = rl::SoundData::load(writeLong("short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0));
    ASSERT_TRUE(shortOne);
    EXPECT_FALSE(shortOne->streamed()) << "effects stay decoded";
    const fs::path gone = writeLong("gone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 12.5);
    const auto sound = rl::SoundData::load(gone);
    ASSERT_TRUE(sound && sound->streamed());
    fs::remove(gone);
    rl::SoundStream s(*sound);
    EXPECT_FALSE(s.ok());
    std::vector<float> chunk(256);
    EXPECT_EQ(s.read(chunk, true), 0u) << "a stream of a lost file gives nothing and does not spin";
}

// Streamed Vorbis through the device: the tones go on without a gap well past the queued
// buffers (about 0.75 s), and the voice stops when asked.
TEST(AudioDeviceWave, StreamedMusicPlaysOnWithoutGaps) {
    const auto sound = rl::SoundData::load(writeLong("long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 13.0));
    ASSERT_TRUE(sound);
    ASSERT_TRUE(sound->streamed());
    const fs::path out = tempPath("stream.wav");
    auto dev = rl::AudioDevice::openWaveFile(out);
    ASSERT_NE(dev, nullptr);
    const rl::VoiceId v = dev->play(*sound, 1.0f, 1.0f, true);
    ASSERT_NE(v, rl::kNoVoice);
    for (int i = 0; i < 100; ++i) { // 1.6 s, refilled once a frame as the game does
        std::this_thread::sleep_for(16ms);
        dev->update();
    }
    EXPECT_TRUE(dev->isPlaying(v));
    dev->stop(v);
    dev->update();
    EXPECT_EQ(dev->voiceCount(), 0u);
    dev.reset();

    const Recording rec = readWave(out);
    ASSERT_EQ(rec.rate, 44100);
    const std::size_t start = firstSound(rec);
    ASSERT_LT(start, rec.samples.size());
    const auto window = static_cast<std::size_t>(0.1 * rec.rate);
    // Every tenth of a second of the first 1.3 s holds both tones.
    for (int k = 0; k < 13; ++k) {
        const std::size_t from = start + static_cast<std::size_t>(k) * window;
        ASSERT_LT(from + window, rec.samples.size());
        EXPECT_GT(power(rec, from, window, 441.0), 0.005) << "left tone in window " << k;
        EXPECT_GT(power(rec, from, window, 661.5), 0.003) << "right tone in window " << k;
    }
}

// A padded loop (the game's music) decoded whole and streamed: from the second pass on, the
// stream gives exactly the decoded sound, whose start is faded in from the copy after its end;
// the first pass starts on the plain start, since nothing comes before it.
TEST(SoundStream, PaddedLoopStreamsAsItDecodes) {
    const fs::path piece = fs::path(rl::assets::contentDir()) / "sounds" / "points_menu_music.ogg";
    const auto streamed = rl::SoundData::load(piece);
    const auto decoded = rl::SoundData::load(piece, rl::SoundData::Keep::Decoded);
    ASSERT_TRUE(streamed && decoded);
    ASSERT_TRUE(streamed->streamed());
    ASSERT_GT(streamed->fileOffset(), 0u) << "the piece is stored with padding round it";
    ASSERT_GE(streamed->filePadding(), rl::SoundData::kSeamFrames);
    ASSERT_EQ(decoded->frames(), streamed->frames());
    const std::size_t n = decoded->frames();
    const auto want = decoded->floatSamples();

    rl::SoundStream s(*streamed);
    std::vector<float> pass(2 * n);
    ASSERT_EQ(s.read(pass, true), n);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < 2 * rl::SoundData::kSeamFrames; ++i)
        differ += pass[i] != want[i];
    EXPECT_GT(differ, 0u) << "the first pass begins on the plain start";
    ASSERT_EQ(s.read(pass, true), n);
    for (std::size_t i = 0; i < 2 * n; i += 7)
        ASSERT_NEAR(pass[i], want[i], 1e-6f) << "sample " << i << " of the second pass";
}
