// The audio source's state as the game sees it, headless: voices, their clocks and the record
// of what started and stopped. Time is the simulated real clock of World::runFrame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::unique_ptr<AudioClip> tone(std::string name, double seconds, int rate = 8000) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(8000.0 * std::sin(0.2 * static_cast<double>(i)));
    return std::make_unique<AudioClip>(SoundData::fromSamples(std::move(name), rate, 1, std::move(s)));
}

// Each test gets its own world and three clips, drives the clock with `run()` and reads what
// happened through `events()`. The fixture owns the clips; sources are handed raw pointers to
// them.
class Source : public ::testing::Test {
protected:
    void SetUp() override {
        w.makeCurrent();
        w.runFrame(kFrame); // the first frame is one fixed step; start the clock past it
        // The log functions take no world, so the mark is what keeps entries made before the test
        // body out of its first `events()` result.
        mark = audiolog::nextSeq();
    }
    // A live object with a source whose clip is `c`; playOnAwake off unless asked.
    AudioSource& make(const std::string& name, AudioClip* c, bool playOnAwake = false) {
        // Created dormant so that the clip and `playOnAwake` are in place before the source is
        // enabled. Enabling is the moment play on awake acts, so setting them on a live object
        // would be too late.
        GameObject& go = w.CreateDormant(name);
        AudioSource& s = go.AddComponent<AudioSource>();
        s.clip = c;
        s.playOnAwake = playOnAwake;
        w.bringToLife({&go});
        return s;
    }
    void run(double seconds) {
        // Rounded, not truncated: 0.5 s must be 30 frames even if the division lands just under
        // 30. Anything shorter than half a frame runs none.
        for (int n = static_cast<int>(std::lround(seconds / kFrame)); n > 0; --n)
            w.runFrame(kFrame);
    }
    // "+name" a start, "-name" a stop, "~name" a clip that ran out; one-shots marked with "*".
    std::vector<std::string> events() {
        std::vector<std::string> out;
        // A start is tested first, then a run-out; whatever remains was a stop. A one-shot coin
        // reaching its end therefore reads "~*coin", and one cut short reads "-*coin".
        for (const AudioEvent& e : audiolog::since(mark))
            out.push_back(std::string(e.started  ? "+"
                                      : e.ranOut ? "~"
                                                 : "-") +
                          (e.oneShot ? "*" : "") + e.clip);
        // Moving the mark makes each call return only what is new since the last one. A call whose
        // result is ignored therefore clears the record.
        mark = audiolog::nextSeq();
        return out;
    }
    using Events = std::vector<std::string>;

    World w;
    // Log position from which the next `events()` call reads.
    std::uint64_t mark = 0;
    // The three lengths differ so that voices started together end at different times: the coin
    // first, then the horn, then the music.
    std::unique_ptr<AudioClip> music = tone("music", 2.0);
    std::unique_ptr<AudioClip> coin = tone("coin", 0.25);
    std::unique_ptr<AudioClip> horn = tone("horn", 1.0);
};

} // namespace

TEST_F(Source, PlayStartsFromTheBeginningAndRestarts) {
    AudioSource& s = make("speaker", music.get());
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    run(0.5);
    EXPECT_NEAR(s.time(), 0.5, 0.02);
    // The id tells a restarted voice from the old one rewound: the clip is the same, but the id
    // must change.
    const auto firstVoice = s.mainVoice().id;
    s.Play();
    EXPECT_EQ(s.time(), 0.0f) << "play restarts a playing clip from its beginning";
    EXPECT_NE(s.mainVoice().id, firstVoice);
    // A restart is logged as the old voice's stop followed by the new voice's start, in that
    // order.
    EXPECT_EQ(events(), (Events{"+music", "-music", "+music"}));
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(events(), (Events{"-music"}));
    s.Stop(); // stopping a silent source records nothing
    EXPECT_TRUE(events().empty());
}

// How long a 2 s clip plays, by loop flag, pitch and time scale. Audio runs on real time.
TEST_F(Source, NonLoopingVoiceEndsWhenItsClipRunsOutAtItsPitch) {
    struct Case {
        bool loop;
        float pitch;
        float timeScale;
        double after;
        bool playing;
    };
    // A pass lasts 2 s divided by the pitch: 1 s at pitch 2 and 4 s at pitch 0.5, and each pair of
    // cases checks just before and just after that end. Time scale 0 must not hold the clip back,
    // nor time scale 3 hurry it.
    const Case cases[] = {
        {false, 1.0f, 1.0f, 1.9, true},  {false, 1.0f, 1.0f, 2.1, false}, {false, 2.0f, 1.0f, 0.9, true},
        {false, 2.0f, 1.0f, 1.1, false}, {false, 0.5f, 1.0f, 3.9, true},  {false, 0.5f, 1.0f, 4.1, false},
        {false, 1.0f, 0.0f, 2.1, false}, {false, 1.0f, 3.0f, 1.9, true},  {true, 1.0f, 1.0f, 5.0, true},
        {true, 3.0f, 0.0f, 5.0, true},   {false, -1.0f, 1.0f, 3.0, true}, // backwards cannot play: a crawl
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " pitch " << c.pitch << " timeScale "
                                        << c.timeScale << " after " << c.after);
        // The time scale belongs to the world, which all cases share, so every case sets its own.
        w.setTimeScale(c.timeScale);
        AudioSource& s = make("speaker", music.get());
        s.loop = c.loop;
        s.pitch = c.pitch;
        s.Play();
        run(c.after);
        EXPECT_EQ(s.isPlaying(), c.playing);
        if (!c.playing) {
            EXPECT_EQ(events(), (Events{"+music", "~music"}));
        }
        // Clears up for the next case: the source is destroyed, a frame runs, and the discarded
        // `events()` call drops what a still-playing case left in the log, its start included.
        w.Destroy(&s.gameObject());
        run(kFrame);
        events();
    }
}

TEST_F(Source, LoopOffWhilePlayingEndsAfterTheCurrentPass) {
    AudioSource& s = make("speaker", music.get());
    s.setLoop(true);
    s.Play();
    run(2.5); // second pass, 0.5 s in
    ASSERT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5, 0.02);
    s.setLoop(false);
    // Reaches 1.9 s of the second pass, so the voice still plays; the next 0.2 s carries it past
    // the 2 s end, and with looping off there is no third pass.
    run(1.4);
    EXPECT_TRUE(s.isPlaying());
    run(0.2);
    EXPECT_FALSE(s.isPlaying());
}

// Timeline: music and the first coin start at 0, the second coin and the horn at 0.1 s. At 0.3 s
// the first coin (0.25 s long) is over, while the horn has 0.8 s left.
TEST_F(Source, OneShotsOverlapTheMainVoiceAndEachOtherAndSurviveAClipChange) {
    AudioSource& s = make("speaker", music.get());
    s.loop = true;
    s.Play();
    s.PlayOneShot(coin.get());
    run(0.1);
    s.PlayOneShot(coin.get(), 0.5f);
    s.PlayOneShot(horn.get(), -2.0f);
    EXPECT_TRUE(s.isPlaying()) << "one-shots never cut the main voice";
    ASSERT_EQ(s.oneShots().size(), 3u);
    EXPECT_FLOAT_EQ(s.gainOf(s.oneShots()[1]), 0.5f);
    EXPECT_FLOAT_EQ(s.gainOf(s.oneShots()[2]), 0.0f) << "a negative volume scale is silence";

    s.setClip(horn.get());
    EXPECT_FALSE(s.isPlaying()) << "a new clip stops the main voice and does not start itself";
    EXPECT_EQ(s.oneShots().size(), 3u) << "one-shots go on through a clip change";
    run(0.2); // the first coin ran out, the second has 0.05 s left
    EXPECT_EQ(s.oneShots().size(), 2u);
    // The music's stop comes before the coin's run-out because the clip was changed before the
    // last 0.2 s ran.
    EXPECT_EQ(events(), (Events{"+music", "+*coin", "+*coin", "+*horn", "-music", "~*coin"}));

    s.setVolume(0.5f);
    // The finished coin has left the list, so index 0 is now the second coin: its own scale 0.5
    // times the source volume 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(s.gainOf(s.oneShots()[0]), 0.25f) << "one-shot gain follows later volume changes";
    s.Stop();
    EXPECT_TRUE(s.oneShots().empty()) << "stop silences the one-shots too";
    EXPECT_EQ(events(), (Events{"-*coin", "-*horn"}));
}

// `isPlaying()` speaks for the main voice alone, while `isSounding()` also counts one-shots, so
// only the latter can be true on a source without a clip.
TEST_F(Source, OneShotsNeverLoopAndPlayWithoutAMainClip) {
    AudioSource& s = make("speaker", nullptr);
    s.loop = true;
    s.Play(); // nothing to play
    EXPECT_FALSE(s.isPlaying());
    s.PlayOneShot(coin.get());
    // A null clip is ignored: it adds no voice and leaves no entry in the record.
    s.PlayOneShot(nullptr);
    EXPECT_TRUE(s.isSounding());
    // Longer than the coin's 0.25 s, so a one-shot that obeyed the source's `loop` flag would
    // still be sounding here.
    run(0.3);
    EXPECT_FALSE(s.isSounding());
    EXPECT_EQ(events(), (Events{"+*coin", "~*coin"}));
}

TEST_F(Source, PauseHoldsThePlaceOfEveryVoice) {
    AudioSource& s = make("speaker", music.get());
    s.Play();
    s.PlayOneShot(coin.get());
    run(0.1);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    EXPECT_FALSE(s.isSounding());
    run(3.0); // far past both clips' ends
    // A paused voice stays in the list with its clock stopped; it merely no longer counts as
    // sounding.
    EXPECT_EQ(s.oneShots().size(), 1u);
    EXPECT_NEAR(s.time(), 0.1, 0.02);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    // The coin had played 0.1 s before the pause and needs 0.15 s more, so it ends in this
    // stretch, while the music moves on from 0.1 to 0.3 s.
    run(0.2);
    EXPECT_TRUE(s.oneShots().empty());
    EXPECT_NEAR(s.time(), 0.3, 0.02);
    s.Pause();
    s.Play(); // play restarts and resumes
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(Source, VolumeAndPitchStayInRange) {
    AudioSource& s = make("speaker", music.get());
    struct Case {
        float in, volume, pitch;
    };
    // Volume is held to 0..1 and pitch to -3..3, so 7 becomes 1 and 3. Not-a-number passes no
    // range comparison and needs its own result: volume 0 and pitch 1.
    const Case cases[] = {{0.5f, 0.5f, 0.5f}, {-1.0f, 0.0f, -1.0f}, {2.0f, 1.0f, 2.0f},
                          {7.0f, 1.0f, 3.0f}, {-9.0f, 0.0f, -3.0f}, {std::nanf(""), 0.0f, 1.0f}};
    for (const Case& c : cases) {
        s.setVolume(c.in);
        s.setPitch(c.in);
        EXPECT_EQ(s.volume, c.volume) << c.in;
        EXPECT_EQ(s.pitch, c.pitch) << c.in;
    }
    s.volume = 4.0f; // written directly, as scene files and game code do
    s.pitch = 10.0f;
    s.Play();
    // The gain is already limited before any frame has run, although the field was written as 4;
    // the fields themselves are checked after the next frame.
    EXPECT_FLOAT_EQ(s.gainOf(s.mainVoice()), 1.0f);
    run(kFrame);
    EXPECT_EQ(s.volume, 1.0f);
    EXPECT_EQ(s.pitch, 3.0f);
    s.mute = true;
    EXPECT_EQ(s.gainOf(s.mainVoice()), 0.0f);
    EXPECT_TRUE(s.isPlaying()) << "a muted source plays on, unheard";
}

TEST_F(Source, DirectClipAssignmentStopsTheMainVoice) {
    AudioSource& s = make("speaker", music.get());
    s.Play();
    s.clip = horn.get();
    EXPECT_FALSE(s.isPlaying());
    // `isPlaying()` is false straight after the assignment, but the record of the stop is read
    // only once a frame has run.
    run(kFrame);
    EXPECT_EQ(events(), (Events{"+music", "-music"}));
    s.Play();
    EXPECT_EQ(s.mainVoice().clip, horn.get());
}

// The calls made while the object is inactive or the source disabled must leave no trace in the
// record. Coming back to life starts the main clip again but not the one-shot that was cut off.
TEST_F(Source, PlayOnAwakeAtEnableAndSilenceWhenDisabledOrInactive) {
    AudioSource& s = make("speaker", music.get(), /*playOnAwake=*/true);
    EXPECT_TRUE(s.isPlaying());
    s.PlayOneShot(coin.get());
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isSounding()) << "deactivating the object stops every voice";
    s.Play();
    s.PlayOneShot(coin.get());
    EXPECT_FALSE(s.isSounding()) << "an inactive source plays nothing";
    s.gameObject().SetActive(true);
    EXPECT_TRUE(s.isPlaying()) << "play on awake plays again at enable";
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(events(), (Events{"+music", "+*coin", "-music", "-*coin", "+music", "-music"}));

    AudioSource& quiet = make("quiet", music.get(), /*playOnAwake=*/false);
    EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(Source, KeptObjectsPlayOnThroughASceneUnload) {
    AudioSource& kept = make("music player", music.get());
    kept.loop = true;
    kept.Play();
    kept.PlayOneShot(horn.get());
    w.DontDestroyOnLoad(kept.gameObject());
    AudioSource& local = make("level speaker", horn.get());
    local.Play();
    run(0.5);
    // Drops the three starts, so the next check sees only what the unload itself did.
    events();
    w.unloadScene();
    EXPECT_EQ(events(), (Events{"-horn"})) << "only the unloaded scene's source stops";
    EXPECT_TRUE(kept.isPlaying());
    EXPECT_EQ(kept.oneShots().size(), 1u);
    run(2.0);
    EXPECT_TRUE(kept.isPlaying());
    // 0.5 s before the unload plus 2.0 s after makes 2.5 s, which is 0.5 s into the second pass of
    // the 2 s clip.
    EXPECT_NEAR(kept.time(), 0.5, 0.02) << "the loop's clock ran on through the load";
}

TEST_F(Source, ClipsLoadAsAssetsFromTheSoundsFolder) {
    std::string error;
    AudioClip* c = assets::load<AudioClip>("coin", error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->name, "coin");
    EXPECT_STREQ(c->assetKind(), "AudioClip");
    EXPECT_GT(c->length(), 0.0f);
    EXPECT_GT(c->frequency(), 0);
    EXPECT_EQ(c->samples(), c->data().frames());
    EXPECT_EQ(assets::load<AudioClip>("coin", error), c) << "loaded once, then shared";

    EXPECT_EQ(assets::load<AudioClip>("no_such_sound", error), nullptr);
    EXPECT_NE(error.find("no_such_sound"), std::string::npos) << error;
    // A name that climbs out of the folder is refused, though plain "coin" loads.
    EXPECT_EQ(assets::load<AudioClip>("../sounds/coin", error), nullptr);
}

// With an output attached, the output's voices follow the sources' voices.
TEST_F(Source, OutputVoicesFollowTheSources) {
    auto& system = w.service<audio::AudioSystem>();
    auto device = AudioDevice::openNull();
    ASSERT_NE(device, nullptr);
    system.attachDevice(std::move(device));
    // Thirty seconds, so that no voice runs out by itself and every change in the counts comes
    // from a call in the test.
    auto longClip = tone("long", 30.0);

    AudioSource& s = make("speaker", longClip.get());
    s.loop = true;
    s.Play();
    s.PlayOneShot(longClip.get());
    // The output is compared with the sources after a frame, so each change below is followed by
    // one before counting.
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 2u);
    s.Play(); // a restart is a new voice on the output
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 2u);
    s.Stop();
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 0u);
    s.Play();
    run(kFrame);
    w.Destroy(&s.gameObject());
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 0u) << "a destroyed source's voices stop";
}

// Held (a window hidden behind the theatre, the theatre's pause), the output sounds nothing at
// once, looping voices included, and voices started meanwhile wait; released, each goes on unless
// its source paused it itself.
TEST_F(Source, HeldOutputPausesEveryVoiceUntilReleased) {
    // `outputVoiceCount()` includes voices that are held or paused, `soundingVoiceCount()` does
    // not; the test rests on the difference between the two.
    auto& system = w.service<audio::AudioSystem>();
    system.attachDevice(AudioDevice::openNull());
    ASSERT_NE(system.device(), nullptr);
    auto longClip = tone("long", 30.0);
    AudioSource& engine = make("engine", longClip.get());
    engine.loop = true;
    engine.Play();
    AudioSource& own = make("own", longClip.get());
    own.Play();
    run(kFrame);
    ASSERT_EQ(system.soundingVoiceCount(), 2u);

    system.setPaused(true);
    EXPECT_TRUE(system.paused());
    EXPECT_EQ(system.soundingVoiceCount(), 0u) << "held at once, without a frame";
    engine.PlayOneShot(longClip.get());
    own.Pause();
    run(0.5);
    EXPECT_EQ(system.outputVoiceCount(), 3u) << "held voices keep their place";
    EXPECT_EQ(system.soundingVoiceCount(), 0u) << "a voice started while held waits";

    system.setPaused(false);
    // The two are the engine's loop and the one-shot started during the hold. The third voice,
    // `own`, was paused by its source and joins only after `UnPause()` and a frame.
    EXPECT_EQ(system.soundingVoiceCount(), 2u) << "the source's own pause outlasts the hold";
    own.UnPause();
    run(kFrame);
    EXPECT_EQ(system.soundingVoiceCount(), 3u);
    system.setPaused(false); // twice is harmless
    EXPECT_EQ(system.soundingVoiceCount(), 3u);
}

// After frames nobody watched, their one-shots are never heard; a looping main voice is the
// source's lasting state and carries on.
TEST_F(Source, VoicesSkippedSoFarNeverSoundButLoopsGoOn) {
    auto& system = w.service<audio::AudioSystem>();
    auto longClip = tone("long", 30.0);
    AudioSource& engine = make("engine", longClip.get());
    engine.loop = true;
    engine.Play();
    AudioSource& horn = make("horn", longClip.get());
    horn.Play(); // a main voice that does not loop: an event too
    engine.PlayOneShot(longClip.get());
    run(kFrame); // no output yet: the frames are not heard
    system.attachDevice(AudioDevice::openNull());
    // Of the three voices started so far, the horn's main voice and the engine's one-shot are
    // dropped for good; the engine's loop is the one that reaches the output.
    system.skipVoicesStartedSoFar();
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 1u) << "only the loop";
    engine.PlayOneShot(longClip.get());
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 2u) << "a one-shot after the skip is heard";
    horn.Play(); // a restart is a new voice
    run(kFrame);
    EXPECT_EQ(system.outputVoiceCount(), 3u);

    // Detaching hands the device back to the caller, so its voices can still be counted. The frame
    // run afterwards must not start any on it, and a second detach has nothing to give.
    std::unique_ptr<AudioDevice> out = system.detachDevice();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->voiceCount(), 0u) << "a detached output's voices stop";
    EXPECT_EQ(system.device(), nullptr);
    run(kFrame);
    EXPECT_EQ(out->voiceCount(), 0u);
    EXPECT_EQ(system.detachDevice(), nullptr);
}

// `enableDevice()` turns down both a missing device and the null output, leaving the system with
// no device. Tests that want to count voices on a null output call `attachDevice()` directly
// instead.
TEST(AudioSourceEnable, NullOutputMeansSilenceWithoutADevice) {
    World w;
    w.makeCurrent();
    EXPECT_FALSE(audio::enableDevice(w, nullptr));
    EXPECT_FALSE(audio::enableDevice(w, AudioDevice::openNull()));
    EXPECT_EQ(w.service<audio::AudioSystem>().device(), nullptr);
}
