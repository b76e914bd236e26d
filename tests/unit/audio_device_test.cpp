// The OpenAL layer, heard through its wave-file output: what plays is checked in the samples
// that reach the file, not in OpenAL's own bookkeeping.
#include "audio_wave.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/sound_data.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using namespace rl::audiotest;

// Everything through one wave-file session: OpenAL picks its backend once per process, and the
// writer starts in real time, so the timeline of the file follows the sleeps below.
TEST(AudioDeviceWave, PitchedLoopThenOneShotOverItThenLoopEnds) {
    const fs::path out = tempPath("loop.wav");
    auto dev = rl::AudioDevice::openWaveFile(out);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->output(), rl::AudioDevice::Output::WaveFile);

    // The frequencies are chosen to be told apart in the file: the loop sounds at 440 * 1.5 = 660
    // Hz and the one-shot at 1760 Hz, while 440 Hz would mean the pitch was ignored.
    const rl::SoundData tone = sine(440.0, 1.0);
    const rl::SoundData chirp = sine(1760.0, 0.3, 44100, 0.4f);
    const rl::VoiceId loop = dev->play(tone, 0.8f, 1.5f, true);
    ASSERT_NE(loop, rl::kNoVoice);
    // Longer than one pass: 1 s of clip at pitch 1.5 lasts 0.67 s, so a voice that did not loop
    // would be over by now.
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(dev->isPlaying(loop)) << "a looping voice outlives its clip's length";

    const rl::VoiceId shot = dev->play(chirp, 1.0f, 1.0f, false);
    ASSERT_NE(shot, rl::kNoVoice);
    EXPECT_NE(shot, loop);
    std::this_thread::sleep_for(500ms);
    dev->update();
    EXPECT_FALSE(dev->isPlaying(shot)) << "a 0.3 s one-shot is over after 0.5 s";
    EXPECT_TRUE(dev->isPlaying(loop));
    EXPECT_EQ(dev->voiceCount(), 1u) << "the finished one-shot's voice is reclaimed";

    // Looping off lets the current pass (1 s of clip at pitch 1.5 = 0.67 s) finish, then stops.
    dev->setLoop(loop, false);
    // Longer than a whole pass of 0.67 s, so the loop has ended wherever in its pass it was when
    // looping was switched off.
    std::this_thread::sleep_for(900ms);
    dev->update();
    EXPECT_FALSE(dev->isPlaying(loop));
    EXPECT_EQ(dev->voiceCount(), 0u);
    // The device is destroyed before the file is read, so that the writer has finished with it.
    dev.reset();

    const Recording rec = readWave(out);
    ASSERT_EQ(rec.rate, 44100);
    const double seconds = static_cast<double>(rec.samples.size()) / rec.rate;
    // The sleeps add up to 1.0 + 0.5 + 0.9 = 2.4 s. The upper bound is loose because a sleep may
    // last longer than asked.
    EXPECT_GT(seconds, 2.2);
    EXPECT_LT(seconds, 4.0);

    // Times below count from the first audible sample, so silence written before the loop began
    // does not shift them.
    const std::size_t start = firstSound(rec);
    ASSERT_LT(start, rec.samples.size());
    const auto at = [&](double s) { return start + static_cast<std::size_t>(s * rec.rate); };
    // A window of 50 ms, which is 2205 samples at 44100 Hz.
    const std::size_t win = static_cast<std::size_t>(0.05 * rec.rate);

    // First second: the 440 Hz clip at pitch 1.5 sounds at 660 Hz, and nothing else.
    EXPECT_NEAR(zeroCrossingHz(rec, at(0.05), at(0.9) - at(0.05)), 660.0, 5.0);
    EXPECT_GT(power(rec, at(0.1), at(0.8) - at(0.1), 660.0),
              100.0 * power(rec, at(0.1), at(0.8) - at(0.1), 440.0));

    // Frame by frame: find where the one-shot's 1760 Hz is; the loop must sound throughout.
    std::vector<std::size_t> chirpFrames;
    std::size_t loopFrames = 0, frames = 0;
    // The scan stops at 1.45 s, before looping is switched off at about 1.5 s, so the loop should
    // be present in each window.
    for (std::size_t f = at(0.0); f + win <= at(1.45); f += win, ++frames) {
        if (power(rec, f, win, 1760.0) > 0.005) chirpFrames.push_back(f);
        if (power(rec, f, win, 660.0) > 0.02) ++loopFrames;
    }
    EXPECT_EQ(loopFrames, frames) << "the one-shot never cuts the loop";
    // A one-shot of 0.3 s fills six windows of 50 ms. Four to eight are allowed, since it need not
    // start on a window's edge and its first and last windows may be only partly filled.
    ASSERT_GE(chirpFrames.size(), 4u) << "the one-shot is audible over the loop";
    EXPECT_LE(chirpFrames.size(), 8u);
    EXPECT_GT(chirpFrames.front(), at(0.85)) << "the one-shot starts when it was played, about 1 s in";
    EXPECT_LT(chirpFrames.front(), at(1.2));

    // After the last pass the file goes quiet.
    const std::size_t end = rec.samples.size();
    // Looks at the last four windows, 0.2 s. The loop ends at most 0.67 s after the 1.5 s point,
    // about 2.17 s in, which leaves some 0.23 s of silence before the device closes.
    EXPECT_LT(power(rec, end - win * 4, win * 4, 660.0), 1e-6);
}

// A 16-bit mono tone file, as the game's effects are.
fs::path writeTone(const std::string& name, double hz, double seconds) {
    const fs::path path = tempPath(name);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    const rl::SoundData tone = sine(hz, seconds);
    // With one channel a frame is a single sample, so frames() is also the number of shorts to
    // write.
    sf_writef_short(f, tone.int16Samples().data(), static_cast<sf_count_t>(tone.frames()));
    sf_close(f);
    return path;
}

// A deferred clip is decoded when first played and its upload kept: it plays again after its file
// has gone. One whose file went before it was ever played gives no voice, each time it is asked.
TEST(AudioDeviceWave, DeferredClipDecodesOnFirstPlayAndKeepsItsUpload) {
    const fs::path tonePath = writeTone("deferred_tone.wav", 660.0, 1.0);
    const fs::path lostPath = writeTone("deferred_lost.wav", 440.0, 1.0);
    const auto tone = rl::SoundData::load(tonePath, rl::SoundData::Keep::Deferred);
    const auto lost = rl::SoundData::load(lostPath, rl::SoundData::Keep::Deferred);
    ASSERT_TRUE(tone && tone->deferred() && lost && lost->deferred());
    // Removed after loading but before the first play. Loading read only the header, so the sound
    // object exists although its samples can no longer be fetched.
    fs::remove(lostPath);

    const fs::path out = tempPath("deferred_out.wav");
    auto dev = rl::AudioDevice::openWaveFile(out);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->play(*lost, 1.0f, 1.0f, false), rl::kNoVoice);
    EXPECT_EQ(dev->play(*lost, 1.0f, 1.0f, false), rl::kNoVoice) << "and again, without a crash";
    const rl::VoiceId first = dev->play(*tone, 1.0f, 1.0f, false);
    ASSERT_NE(first, rl::kNoVoice);
    // From here on the samples exist only in the device's upload, so the second play cannot
    // succeed by decoding the file again.
    fs::remove(tonePath);
    // A little more than the 1 s clip, so the first pass is over before the second starts and the
    // two do not overlap in the file.
    std::this_thread::sleep_for(1100ms);
    dev->update();
    EXPECT_FALSE(dev->isPlaying(first));
    const rl::VoiceId second = dev->play(*tone, 1.0f, 1.0f, false);
    ASSERT_NE(second, rl::kNoVoice) << "the upload outlives the file";
    std::this_thread::sleep_for(1100ms);
    dev->update();
    dev.reset();

    const Recording rec = readWave(out);
    ASSERT_EQ(rec.rate, 44100);
    const auto win = static_cast<std::size_t>(0.05 * rec.rate);
    // The two clips have different frequencies, so the file itself shows which was heard: 660 Hz
    // for the kept tone, 440 Hz for the lost one.
    std::size_t toneWindows = 0, lostWindows = 0;
    for (std::size_t f = 0; f + win <= rec.samples.size(); f += win) {
        if (power(rec, f, win, 660.0) > 0.02) ++toneWindows;
        if (power(rec, f, win, 440.0) > 0.02) ++lostWindows;
    }
    EXPECT_GE(toneWindows, 34u) << "two passes of 1 s (40 windows of 50 ms)";
    EXPECT_LE(toneWindows, 42u);
    EXPECT_EQ(lostWindows, 0u);
}

// Frames count one sample per channel: 0.5 s at 22050 Hz gives 11025 mono frames, and 16000 floats
// in two channels give 8000 frames, which last 1 s at 8000 Hz.
TEST(SoundData, FromSamplesKnowsItsLength) {
    const rl::SoundData mono = sine(100.0, 0.5, 22050);
    EXPECT_EQ(mono.frames(), 11025u);
    EXPECT_DOUBLE_EQ(mono.lengthSeconds(), 0.5);
    const auto stereo = rl::SoundData::fromSamples("s", 8000, 2, std::vector<float>(16000, 0.0f));
    EXPECT_EQ(stereo.format(), rl::SampleFormat::Float32);
    EXPECT_EQ(stereo.frames(), 8000u);
    EXPECT_DOUBLE_EQ(stereo.lengthSeconds(), 1.0);
    EXPECT_NE(mono.id(), stereo.id());
    // Nine samples divide evenly into three channels, so it is the channel count itself that is
    // refused.
    EXPECT_THROW((void)rl::SoundData::fromSamples("x", 8000, 3, std::vector<float>(9)),
                 std::invalid_argument);
    // Nine samples cannot be split into whole stereo frames.
    EXPECT_THROW((void)rl::SoundData::fromSamples("x", 8000, 2, std::vector<float>(9)),
                 std::invalid_argument);
    EXPECT_THROW((void)rl::SoundData::fromSamples("x", 0, 1, std::vector<float>(9)), std::invalid_argument);
}

// Writes a file with libsndfile and loads it back.
struct LoadCase {
    const char* file;
    // The libsndfile container and sample encoding, combined with a bitwise or.
    int format;
    int channels;
    // The format of the samples in memory, which can differ from the file's: 8-bit wave data is
    // expected as Int16 and Vorbis as Float32.
    rl::SampleFormat expect;
};

// A sine of `frames` frames at 22,050 Hz in the case's file format and channels.
bool writeTone(const fs::path& path, const LoadCase& c, int frames, float amplitude, double step) {
    // Reports a failure and returns false when the file cannot be opened, so the calling test can
    // stop with ASSERT_TRUE instead of loading a file that was not written.
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        ADD_FAILURE() << sf_strerror(nullptr);
        return false;
    }
    // Interleaved samples. The sine runs on over the whole array, so in stereo the two channels
    // take alternate steps of it and differ from each other; swapped channels would show in a
    // comparison.
    std::vector<float> s(static_cast<std::size_t>(frames * c.channels));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * static_cast<float>(std::sin(step * static_cast<double>(i)));
    // The count is in frames, not floats: 11025 stereo frames take 22050 floats from the array.
    sf_writef_float(f, s.data(), frames);
    sf_close(f);
    return true;
}

TEST(SoundData, LoadsWaveAndVorbis) {
    const LoadCase cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rl::SampleFormat::Int16},
        {"pcm16_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rl::SampleFormat::Int16},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, rl::SampleFormat::Float32},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, rl::SampleFormat::Float32},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = tempPath(c.file);
        // 11025 frames at 22050 Hz make 0.5 s. A step of 0.05 radians gives about 126 samples per
        // cycle, so some samples fall very near the peak.
        ASSERT_TRUE(writeTone(path, c, 22050 / 2, 0.5f, 0.05));

        std::string error;
        const auto clip = rl::SoundData::load(path, &error);
        ASSERT_TRUE(clip.has_value()) << error;
        EXPECT_EQ(clip->name(), path.stem().string());
        EXPECT_EQ(clip->format(), c.expect);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), 22050);
        EXPECT_NEAR(clip->lengthSeconds(), 0.5, 1e-3);
        // The amplitude of 0.5 on the scale of the loaded format: about 16384 for Int16, 0.5 for
        // Float32. The 5% margin below is needed because Vorbis does not keep samples exactly.
        const float peak = c.expect == rl::SampleFormat::Int16 ? 0.5f * 32767.0f : 0.5f;
        float m = 0.0f;
        if (c.expect == rl::SampleFormat::Int16)
            for (auto v : clip->int16Samples())
                m = std::max(m, static_cast<float>(std::abs(v)));
        else
            for (auto v : clip->floatSamples())
                m = std::max(m, std::abs(v));
        EXPECT_NEAR(m, peak, peak * 0.05f) << "the samples survive the round trip";
    }
}

// The game's clips are deferred: loading reads the format and length only, and the samples a
// player decodes later are the ones a load at once gives, under the deferred sound's id.
TEST(SoundData, DeferredSoundsDecodeLaterToTheSameSamples) {
    const LoadCase cases[] = {
        {"deferred16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rl::SampleFormat::Int16},
        {"deferred16_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rl::SampleFormat::Int16},
        {"deferred8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, rl::SampleFormat::Int16},
        {"deferred_float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rl::SampleFormat::Float32},
        {"deferred.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, rl::SampleFormat::Float32},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = tempPath(c.file);
        ASSERT_TRUE(writeTone(path, c, 7000, 0.4f, 0.03));

        std::string error;
        const auto later = rl::SoundData::load(path, rl::SoundData::Keep::Deferred, &error);
        // The same file loaded at once is the reference that the deferred sound is compared with,
        // both before and after decoding.
        const auto now = rl::SoundData::load(path, rl::SoundData::Keep::Decoded, &error);
        ASSERT_TRUE(later && now) << error;
        EXPECT_TRUE(later->deferred());
        EXPECT_FALSE(later->streamed());
        EXPECT_TRUE(later->int16Samples().empty() && later->floatSamples().empty()) << "nothing decoded yet";
        EXPECT_EQ(later->name(), now->name());
        EXPECT_EQ(later->format(), c.expect);
        EXPECT_EQ(later->format(), now->format());
        EXPECT_EQ(later->channels(), now->channels());
        EXPECT_EQ(later->sampleRate(), now->sampleRate());
        EXPECT_EQ(later->frames(), now->frames());
        EXPECT_FALSE(now->deferred());

        // Returns a separate, decoded sound; the one it is called on can still be given to a
        // stream below.
        const auto whole = later->decoded(&error);
        ASSERT_TRUE(whole) << error;
        EXPECT_FALSE(whole->deferred());
        EXPECT_EQ(whole->id(), later->id()) << "players key their buffers by the deferred sound's id";
        EXPECT_EQ(whole->name(), later->name());
        EXPECT_TRUE(std::ranges::equal(whole->int16Samples(), now->int16Samples()));
        EXPECT_TRUE(std::ranges::equal(whole->floatSamples(), now->floatSamples()));
        EXPECT_EQ(whole->frames(), now->frames());

        // A stream over it reads what a stream over the decoded sound reads.
        rl::SoundStream a(*later), b(*now);
        ASSERT_TRUE(a.ok() && b.ok());
        // Holds more than the clip, so a read has to stop at the end by itself: 7000 stereo frames
        // need 14000 floats and the buffer has 14064.
        std::vector<float> fromLater(now->frames() * static_cast<std::size_t>(c.channels) + 64),
            fromNow(fromLater.size());
        EXPECT_EQ(a.read(fromLater, false), now->frames());
        EXPECT_EQ(b.read(fromNow, false), now->frames());
        // The whole buffers are compared. Both began as zeros, so the unread tails match unless a
        // stream wrote past the frames it reported.
        EXPECT_EQ(fromLater, fromNow);
    }
}

TEST(SoundData, DeferredSoundWhoseFileChangedOrWentIsRefused) {
    const fs::path path = tempPath("changing.wav");
    // Rewrites the same path, so the sound loaded earlier finds a new header behind its file name.
    // The length stays at 2000 frames, which leaves channels and rate as the only differences.
    auto write = [&](int channels, int rate) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        std::vector<float> s(static_cast<std::size_t>(2000 * channels), 0.25f);
        sf_writef_float(f, s.data(), 2000);
        sf_close(f);
    };
    write(1, 22050);
    const auto sound = rl::SoundData::load(path, rl::SoundData::Keep::Deferred);
    ASSERT_TRUE(sound && sound->deferred());
    struct Change {
        const char* what;
        int channels, rate;
    };
    // Each case changes one property, so the channel check and the rate check are tried
    // separately.
    for (const Change& c : {Change{"now stereo", 2, 22050}, Change{"now at another rate", 1, 44100}}) {
        SCOPED_TRACE(c.what);
        write(c.channels, c.rate);
        std::string error;
        EXPECT_FALSE(sound->decoded(&error));
        EXPECT_NE(error.find("changing.wav"), std::string::npos) << error;
        EXPECT_FALSE(rl::SoundStream(*sound).ok());
    }
    // The original layout again: a refusal is not remembered, and the file is looked at anew on
    // the next decode.
    write(1, 22050);
    EXPECT_TRUE(sound->decoded()) << "the same kind of sound again plays";
    fs::remove(path);
    std::string error;
    EXPECT_FALSE(sound->decoded(&error));
    EXPECT_NE(error.find("changing.wav"), std::string::npos) << error;
    rl::SoundStream gone(*sound);
    EXPECT_FALSE(gone.ok());
    std::vector<float> chunk(64);
    // Looping is asked for, yet a stream that failed to open must return 0 frames and not keep
    // trying to fill the buffer.
    EXPECT_EQ(gone.read(chunk, true), 0u);
}

TEST(SoundData, LoadFailuresSayWhy) {
    std::string error;
    EXPECT_FALSE(rl::SoundData::load(tempPath("missing.wav"), &error).has_value());
    EXPECT_NE(error.find("missing.wav"), std::string::npos);

    // A valid file of 100 frames with four channels, 400 shorts in all. libsndfile can write it,
    // so the refusal must come from the loader's own limit on channels.
    const fs::path quad = tempPath("quad.wav");
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 4;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(quad.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> s(400);
    sf_writef_short(f, s.data(), 100);
    sf_close(f);
    EXPECT_FALSE(rl::SoundData::load(quad, &error).has_value());
    EXPECT_NE(error.find("4 channels"), std::string::npos) << error;
}

TEST(AudioDevice, ClampsWhatOpenAlRefuses) {
    // One input is fed to both clamps, with the result expected of each.
    struct Case {
        float in, gain, pitch;
    };
    // Gain is held between 0 and 1, while pitch has its own limits, so 3.0 gives gain 1 but stays
    // 3 as a pitch. NaN needs fixed answers, gain 0 and pitch 1, because comparisons with it are
    // false and it could slip through a plain range check.
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f},
        {-1.0f, 0.0f, rl::audio::kMinPitch},
        {0.0f, 0.0f, rl::audio::kMinPitch},
        {1.5f, 1.0f, 1.5f},
        {3.0f, 1.0f, 3.0f},
        {1e9f, 1.0f, rl::audio::kMaxPitch},
        {std::nanf(""), 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rl::audio::clampGain(c.in), c.gain) << c.in;
        EXPECT_EQ(rl::audio::clampPitch(c.in), c.pitch) << c.in;
    }
}

// Once OpenAL is bound to the wave writer there is no sound device for the process: the device
// alone is nothing, and the default falls back to the null output, which still mixes.
TEST(AudioDeviceWave, WithoutASoundDeviceOnlyTheDefaultFallsBackToTheNullOutput) {
    // Opened and dropped only to bind OpenAL to the wave writer, so that this test does not depend
    // on an earlier one having run in the same process.
    auto wave = rl::AudioDevice::openWaveFile(tempPath("bound.wav"));
    ASSERT_NE(wave, nullptr);
    wave.reset();
    EXPECT_EQ(rl::AudioDevice::openSystem(), nullptr);
    auto fallback = rl::AudioDevice::openDefault();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->output(), rl::AudioDevice::Output::Null);
    const rl::SoundData tone = sine(441.0, 0.2, 22050);
    // A real voice id, not just a device object, shows that the fallback accepts sounds.
    EXPECT_NE(fallback->play(tone, 1.0f, 1.0f, false), rl::kNoVoice);
}

// The null output mixes like a real one, so voices end on time, but nothing is heard.
TEST(AudioDeviceNull, VoicesStartEndAndStop) {
    auto dev = rl::AudioDevice::openNull();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->output(), rl::AudioDevice::Output::Null);

    const rl::SoundData shortClip = sine(441.0, 0.05, 22050);
    const rl::SoundData longClip = sine(441.0, 1.0, 22050);
    // A clip without frames can be built, but playing it gives no voice.
    const auto empty = rl::SoundData::fromSamples("empty", 22050, 1, std::vector<std::int16_t>{});
    EXPECT_EQ(dev->play(empty, 1.0f, 1.0f, false), rl::kNoVoice);

    const rl::VoiceId a = dev->play(shortClip, 1.0f, -2.0f, false); // negative pitch is clamped, still plays
    // The gain of 2 is above the range and is clamped like the pitch before it, so the voice still
    // starts.
    const rl::VoiceId b = dev->play(longClip, 2.0f, 1.0f, true);
    const rl::VoiceId c = dev->play(longClip, 1.0f, 1.0f, false); // the cached buffer plays twice at once
    ASSERT_NE(a, rl::kNoVoice);
    ASSERT_NE(b, rl::kNoVoice);
    ASSERT_NE(c, rl::kNoVoice);
    EXPECT_TRUE(dev->isPlaying(a));
    EXPECT_EQ(dev->voiceCount(), 3u);

    dev->stop(c);
    EXPECT_FALSE(dev->isPlaying(c));
    dev->stop(c); // stale ids are harmless
    // A call on a stopped or unknown id, here c and 9999, must do nothing to the voices still
    // playing.
    dev->setGain(c, 0.5f);
    dev->setPitch(9999, 1.0f);
    EXPECT_FALSE(dev->isPlaying(9999));

    dev->setPitch(a, 10.0f); // 0.05 s at pitch 10 is over almost at once
    // Polls for at most 20 * 10 ms = 200 ms and leaves as soon as the voice ends, which allows for
    // a slow mixer without always waiting the full time.
    for (int i = 0; i < 20 && dev->isPlaying(a); ++i) {
        std::this_thread::sleep_for(10ms);
        dev->update();
    }
    EXPECT_FALSE(dev->isPlaying(a));
    EXPECT_TRUE(dev->isPlaying(b));
    // Only the loop b is left: a has run out and c was stopped.
    EXPECT_EQ(dev->voiceCount(), 1u);

    // Started so that release() has two voices on the same clip to stop, the loop b and this one.
    const rl::VoiceId d = dev->play(longClip, 1.0f, 1.0f, false);
    EXPECT_NE(d, a) << "ids are never reused";
    dev->release(longClip); // stops the voices that play it
    EXPECT_FALSE(dev->isPlaying(b));
    EXPECT_FALSE(dev->isPlaying(d));
    EXPECT_NE(dev->play(longClip, 1.0f, 1.0f, false), rl::kNoVoice) << "a released clip uploads again";
    // The play just above left a voice running, so stopAll() has something to clear before the
    // count of 0.
    dev->stopAll();
    EXPECT_EQ(dev->voiceCount(), 0u);
}

} // namespace
