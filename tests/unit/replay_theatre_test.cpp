// The replay theatre's playback: wall time turns into recorded frames at the chosen speed, a pause
// holds, a step plays one frame, the run's end stops it, and a jump to a second (forward by playing
// on, back by re-simulating from the start) lands on the very state the ride recorded there.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "app/automation.hpp"
#include "app/replay_run.hpp"
#include "app/replay_theatre.hpp"
#include "app/theatre_bar.hpp"
#include "app/theatre_screen.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"
#include "record_fixture.hpp"
#include "riding/bike_camera.hpp"

namespace {

using namespace rl;
using replay::Recording;
using replay::Theatre;

// A run recorded from an automation file, as the program records it: its first.
Recording recordScenario(const char* file) {
    const std::vector<Recording> runs = test::recordRuns(file);
    return runs.empty() ? Recording{} : runs.front();
}

// The keyboard ride of level 0.
const Recording& keyboardRun() {
    static const Recording run = recordScenario(REDLINE_TEST_DIR "/scenarios/replay/keyboard_level0.auto");
    return run;
}

std::unique_ptr<Theatre> opened() {
    auto t = std::make_unique<Theatre>(keyboardRun());
    std::string error;
    EXPECT_TRUE(t->start(error)) << error;
    return t;
}

// Recorded frames whose times fit in `seconds` from frame `from` on.
std::size_t framesIn(const Recording& r, std::size_t from, double seconds) {
    std::size_t n = 0;
    for (std::size_t i = from; i < r.frames() && seconds >= r.frameTimes[i]; ++i, ++n)
        seconds -= r.frameTimes[i];
    return n;
}

void expectRecordedSecond(World& world, const Recording& r, std::uint32_t second, const char* how) {
    ASSERT_LE(second, r.samples.size());
    const replay::StateSample want = r.samples[second - 1];
    const replay::StateSample got = replay::sampleState(world, second);
    EXPECT_EQ(got.bodies, want.bodies) << how << " to second " << second;
    EXPECT_EQ(got.transforms, want.transforms) << how << " to second " << second;
    EXPECT_EQ(got.timer, want.timer) << how << " to second " << second;
    EXPECT_EQ(got.score, want.score) << how << " to second " << second;
}

TEST(ReplayTheatre, WallTimeBecomesFramesAtEachSpeed) {
    const Recording& r = keyboardRun();
    ASSERT_GT(r.frames(), 600u);
    auto t = opened();
    EXPECT_EQ(t->frame(), 1u); // the first frame is played, so there is something to show
    EXPECT_FLOAT_EQ(t->speed(), 1.0f);
    const struct {
        int speed;
        double wall;
    } cases[] = {{Theatre::kNormalSpeed, 0.5}, {0, 0.4}, {1, 0.3}, {3, 0.25}, {5, 0.2}, {4, 0.1}};
    for (const auto& c : cases) {
        t->setSpeedIndex(c.speed);
        const std::size_t before = t->frame();
        const std::size_t want = framesIn(r, before, c.wall * Theatre::kSpeeds[c.speed]);
        // In small slices, as a window's frames come: nothing is lost between them.
        int played = 0;
        for (int i = 0; i < 10; ++i)
            played += t->advance(c.wall / 10);
        EXPECT_NEAR(static_cast<double>(played), static_cast<double>(want), 1.0) << "speed " << t->speed();
        EXPECT_EQ(t->frame(), before + static_cast<std::size_t>(played));
    }
    t->setSpeedIndex(99);
    EXPECT_FLOAT_EQ(t->speed(), 8.0f);
    t->faster();
    EXPECT_FLOAT_EQ(t->speed(), 8.0f);
    for (int i = 0; i < 10; ++i)
        t->slower();
    EXPECT_FLOAT_EQ(t->speed(), 0.25f);
}

TEST(ReplayTheatre, PauseHoldsStepPlaysOneFrameAndTheEndStops) {
    const Recording& r = keyboardRun();
    auto t = opened();
    t->advance(1.0);
    const std::size_t at = t->frame();
    t->togglePause();
    EXPECT_TRUE(t->paused());
    EXPECT_EQ(t->advance(5.0), 0);
    EXPECT_EQ(t->frame(), at);
    const double before = t->time();
    t->step();
    EXPECT_EQ(t->frame(), at + 1);
    EXPECT_NEAR(t->time() - before, r.frameTimes[at], 1e-6);
    EXPECT_TRUE(t->paused());
    t->step();
    EXPECT_EQ(t->frame(), at + 2);
    // Playing on: the fast speed reaches the end, and the theatre pauses on the last frame.
    t->setPaused(false);
    t->setSpeedIndex(5);
    for (int i = 0; i < 2000 && !t->atEnd(); ++i)
        t->advance(1.0 / 30);
    EXPECT_TRUE(t->atEnd());
    EXPECT_TRUE(t->paused());
    EXPECT_EQ(t->frame(), r.frames());
    EXPECT_EQ(t->advance(1.0), 0);
    t->step(); // nothing left to step into
    EXPECT_EQ(t->frame(), r.frames());
    EXPECT_NEAR(t->time(), r.seconds, 1e-6);
    // Play from the end starts the run again.
    t->setPaused(false);
    EXPECT_FALSE(t->paused());
    EXPECT_EQ(t->frame(), 1u);
}

TEST(ReplayTheatre, AJumpLandsOnTheRecordedStateOfThatSecond) {
    const Recording& r = keyboardRun();
    ASSERT_GE(r.samples.size(), 10u);
    auto t = opened();
    // Forward, back (a fresh world re-simulated), forward again, back to an early second, and the
    // same second twice.
    for (std::uint32_t s : {4u, 9u, 2u, 6u, 1u, 8u, 8u}) {
        t->seek(s);
        EXPECT_GE(t->time(), s);
        EXPECT_LT(t->time() - s, 0.1);
        expectRecordedSecond(t->world(), r, s, "seek");
    }
    // A jump past the end stops at the end; one before the start, at the first frame.
    t->seek(1e6);
    EXPECT_TRUE(t->atEnd());
    t->seek(-5);
    EXPECT_EQ(t->frame(), 1u);
    // Played straight at x1 in window-sized slices, the same second holds the same state.
    auto straight = opened();
    while (straight->time() < 5)
        straight->advance(1.0 / 60);
    // The slices can land a frame past the second; the seek lands on its first frame.
    auto jumped = opened();
    jumped->seek(5);
    if (straight->frame() == jumped->frame()) expectRecordedSecond(straight->world(), r, 5, "straight play");
    EXPECT_LE(straight->frame() - jumped->frame(), 1u);
    expectRecordedSecond(jumped->world(), r, 5, "seek in a new theatre");
}

// The run is heard on the output given to the theatre: paused (and a single frame) nothing
// sounds, looping voices included; a jump hands the same output to the fresh world with none of
// the unwatched frames' voices on it, and playing on the engine and music sound again.
TEST(ReplayTheatre, PauseHoldsEverySoundAndAJumpLeavesNoStaleVoices) {
    auto t = opened();
    auto out = AudioDevice::openNull();
    ASSERT_NE(out, nullptr);
    const AudioDevice* device = out.get();
    t->attachSound(std::move(out));
    auto system = [&]() -> audio::AudioSystem& { return t->world().service<audio::AudioSystem>(); };
    for (int i = 0; i < 30; ++i)
        t->advance(1.0 / 30);
    ASSERT_GT(system().soundingVoiceCount(), 0u) << "the ride's engine and music are heard";

    t->togglePause();
    EXPECT_EQ(system().soundingVoiceCount(), 0u) << "paused: nothing sounds, loops included";
    t->advance(1.0);
    t->step();
    t->step();
    EXPECT_EQ(system().soundingVoiceCount(), 0u) << "single frames are silent";
    t->togglePause();
    t->advance(1.0 / 30);
    EXPECT_GT(system().soundingVoiceCount(), 0u) << "playing on, the held voices go on";

    // Back (a fresh world) and forward (frames played unwatched): nothing of them is heard.
    for (const double to : {0.5, 6.0}) {
        t->seek(to);
        EXPECT_EQ(system().device(), device) << "the one output goes on to the world shown";
        EXPECT_EQ(device->voiceCount(), 0u) << "no voice of the frames simulated, jump to " << to;
        std::size_t loops = 0;
        for (const AudioSource* s : system().sources())
            loops += s->mainVoice().playing && s->loop ? 1 : 0;
        const std::uint64_t seq = audiolog::nextSeq();
        t->advance(1.0 / 30);
        std::size_t started = 0;
        for (const AudioEvent& e : audiolog::since(seq))
            started += e.started ? 1 : 0;
        EXPECT_GT(device->voiceCount(), 0u) << "the loops sound again, jump to " << to;
        EXPECT_LE(device->voiceCount(), loops + started) << "only loops and new voices, jump to " << to;
    }
    std::unique_ptr<AudioDevice> back = t->detachSound();
    EXPECT_EQ(back.get(), device);
    EXPECT_EQ(back->voiceCount(), 0u);
}

// Slower and up to x2 the effects follow the speed in pitch; faster they would chatter and are
// muted. The music keeps its pitch at every speed.
TEST(ReplayTheatre, EffectsFollowTheSpeedUpToTwiceAndAreMutedAbove) {
    const struct {
        float speed, pitch;
        bool heard;
    } cases[] = {{0.25f, 0.25f, true}, {0.5f, 0.5f, true}, {1, 1, true},
                 {2, 2, true},         {4, 1, false},      {8, 1, false}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Theatre::effectsPitchAt(c.speed), c.pitch) << "x" << c.speed;
        EXPECT_EQ(Theatre::effectsHeardAt(c.speed), c.heard) << "x" << c.speed;
    }
}

TEST(ReplayTheatre, TheCameraCyclesTheBikesViewsAndKeepsItAcrossAJumpBack) {
    auto t = opened();
    t->seek(3);
    auto* cam = t->world().FindObjectOfType<BikeCamera>();
    ASSERT_NE(cam, nullptr);
    const int views = static_cast<int>(cam->cameraSwitchView.size()) + 1;
    ASSERT_GE(views, 2);
    EXPECT_EQ(t->cameraName(), "follow");
    std::vector<std::string> names;
    for (int i = 0; i < views; ++i) {
        t->nextCamera();
        names.push_back(t->cameraName());
    }
    EXPECT_EQ(names.back(), "follow"); // all the way round
    EXPECT_NE(names.front(), "follow");
    t->nextCamera();
    t->seek(1); // back: a fresh world, the same view
    EXPECT_EQ(t->cameraName(), names.front());
    // The bodies do not care which view is shown.
    t->seek(2);
    const replay::StateSample got = replay::sampleState(t->world(), 2);
    EXPECT_EQ(got.bodies, keyboardRun().samples[1].bodies);
}

TEST(ReplayTheatre, ARunLeftForAnotherScreenEndsOnItsLastFrameInTheLevel) {
    const Recording left = recordScenario(REDLINE_TEST_DIR "/scenarios/theatre/ride_then_home.auto");
    ASSERT_GT(left.frames(), 200u);
    Theatre t(left);
    std::string error;
    ASSERT_TRUE(t.start(error)) << error;
    t.seek(t.length());
    EXPECT_TRUE(t.atEnd());
    EXPECT_EQ(t.frame() + 1, left.frames()); // the frame that switched is not shown
    EXPECT_EQ(SceneManager::of(t.world()).activeScene(), "GamePlay");
    t.setSpeedIndex(5);
    t.setPaused(false); // from the start again, played through at x8
    EXPECT_EQ(t.frame(), 1u);
    for (int i = 0; i < 1000 && !t.atEnd(); ++i)
        t.advance(1.0 / 30);
    EXPECT_EQ(t.frame() + 1, left.frames());
    EXPECT_EQ(SceneManager::of(t.world()).activeScene(), "GamePlay");
}

TEST(ReplayTheatre, ARecordingOfAnotherBuildIsRefused) {
    Recording other = keyboardRun();
    other.buildId = "redline 0.0 (another build)";
    Theatre t(other);
    std::string error;
    EXPECT_FALSE(t.start(error));
    EXPECT_NE(error.find("another build"), std::string::npos) << error;
}

// One press of `key` by the watcher, over two window frames (down, then up).
bool press(app::TheatreControls& c, Theatre& t, InputState& live, const char* key) {
    live.setKey(key, true);
    const bool stays = c.apply(t, live, 1280, 720, 1.0 / 60);
    live.endFrame();
    live.setKey(key, false);
    c.apply(t, live, 1280, 720, 1.0 / 60);
    live.endFrame();
    return stays;
}

TEST(TheatreControls, TheWatchersKeysAndPadDriveTheTheatre) {
    auto t = opened();
    app::TheatreControls c;
    InputState live;
    t->seek(6);
    for (const char* k : {"space", "joystick button 0", "joystick button 7"}) {
        const bool was = t->paused();
        EXPECT_TRUE(press(c, *t, live, k));
        EXPECT_NE(t->paused(), was) << k;
    }
    const struct {
        const char* key;
        int speedStep; // the speed index moves by this
    } speeds[] = {{"up", 1},    {"joystick button 5", 1},  {"joystick dpad up", 1},
                  {"down", -1}, {"joystick button 4", -1}, {"joystick dpad down", -1}};
    for (const auto& k : speeds) {
        const int before = t->speedIndex();
        press(c, *t, live, k.key);
        EXPECT_EQ(t->speedIndex(), before + k.speedStep) << k.key;
    }
    t->setPaused(true);
    for (const char* k : {".", "joystick button 2"}) {
        const std::size_t at = t->frame();
        press(c, *t, live, k);
        EXPECT_EQ(t->frame(), at + 1) << k;
        EXPECT_TRUE(t->paused()) << k;
    }
    const struct {
        const char* key;
        double by;
    } jumps[] = {{"right", 5}, {"left", -5}, {"joystick dpad right", 5}, {"joystick dpad left", -5}};
    for (const auto& j : jumps) {
        const double before = t->time();
        press(c, *t, live, j.key);
        EXPECT_NEAR(t->time() - before, j.by, 0.05) << j.key;
    }
    press(c, *t, live, "end");
    EXPECT_TRUE(t->atEnd());
    press(c, *t, live, "home");
    EXPECT_EQ(t->frame(), 1u);
    const std::string view = t->cameraName();
    press(c, *t, live, "c");
    EXPECT_NE(t->cameraName(), view);
    press(c, *t, live, "joystick button 3");
    EXPECT_FALSE(press(c, *t, live, "escape")); // B and Back arrive as Escape too
}

TEST(TheatreControls, AClickOnTheTimelineJumpsThereAndADragWhereItIsLetGo) {
    auto t = opened();
    app::TheatreControls c;
    InputState live;
    const app::TheatreBarLayout bar = app::TheatreBarLayout::of(1280, 720, true);
    const float y = 720 - (bar.ty + bar.th * 0.5f); // the input's origin is the bottom left
    live.setMousePosition(Vec2(bar.tx + bar.tw * 0.5f, y));
    live.setMouseButton(0, true);
    c.apply(*t, live, 1280, 720, 1.0 / 60);
    live.endFrame();
    EXPECT_NEAR(t->time(), t->length() * 0.5, 0.05);
    live.setMousePosition(Vec2(bar.tx + bar.tw * 0.25f, y));
    c.apply(*t, live, 1280, 720, 1.0 / 60); // held and moved: not yet
    live.endFrame();
    EXPECT_NEAR(t->time(), t->length() * 0.5, 0.05);
    live.setMouseButton(0, false);
    c.apply(*t, live, 1280, 720, 1.0 / 60);
    live.endFrame();
    EXPECT_NEAR(t->time(), t->length() * 0.25, 0.05);
    // A click off the timeline jumps nowhere.
    const double at = t->time();
    live.setMousePosition(Vec2(640, 400));
    live.setMouseButton(0, true);
    c.apply(*t, live, 1280, 720, 1.0 / 60);
    live.endFrame();
    live.setMouseButton(0, false);
    c.apply(*t, live, 1280, 720, 1.0 / 60);
    EXPECT_NEAR(t->time(), at, 0.05);
}

TEST(SavedRuns, NewestFirstWithEachLevelsBestMarkedOnce) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("redline-saved-runs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    replay::Library lib{dir.string(), 3};
    std::string error;
    auto run = [](const char* chain, int level, const char* at, replay::Outcome o, float left) {
        Recording r;
        r.buildId = std::string(replay::buildIdentity());
        r.chain = chain;
        r.scene = "GamePlay";
        r.level = level;
        r.startedAt = at;
        r.outcome = o;
        r.timeLeft = left;
        r.addFrame(1.0f / 60, "");
        return r;
    };
    // Oldest first. The money level 2 best (the first run) falls out of the newest three but stays
    // listed as its best; points level 1's best is one of the kept runs, marked there.
    ASSERT_FALSE(
        lib.add(run("money", 2, "2026-12-20 10:00:00", replay::Outcome::Complete, 50), error).empty());
    ASSERT_FALSE(lib.add(run("money", 2, "2026-12-21 10:00:00", replay::Outcome::Failed, 0), error).empty());
    ASSERT_FALSE(
        lib.add(run("points", 1, "2026-12-22 10:00:00", replay::Outcome::Complete, 30), error).empty());
    ASSERT_FALSE(
        lib.add(run("points", 1, "2026-12-23 10:00:00", replay::Outcome::Complete, 10), error).empty());
    std::ofstream(dir / "run-9999999999999999-0-money-5.rlr") << "not a run"; // unreadable: left out
    const std::vector<app::SavedRun> list = app::savedRuns(dir.string());
    ASSERT_EQ(list.size(), 4u);
    const struct {
        const char* chain;
        const char* day;
        bool best;
    } want[] = {{"points", "2026-12-23", false},
                {"points", "2026-12-22", true},
                {"money", "2026-12-21", false},
                {"money", "2026-12-20", true}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].chain, want[i].chain) << i;
        EXPECT_EQ(list[i].startedAt.substr(0, 10), want[i].day) << i;
        EXPECT_EQ(list[i].best, want[i].best) << i;
        EXPECT_TRUE(list[i].replayable) << i;
    }
    EXPECT_NE(app::describeRun(list[1]).find("POINTS  LEVEL 1"), std::string::npos)
        << app::describeRun(list[1]);
    EXPECT_NE(app::describeRun(list[1]).find("COMPLETE, 0:30.0 left"), std::string::npos)
        << app::describeRun(list[1]);
    EXPECT_NE(app::describeRun(list[2]).find("FAILED"), std::string::npos) << app::describeRun(list[2]);
    std::filesystem::remove_all(dir);
}

TEST(TheatreClock, MinutesSecondsAndTenths) {
    EXPECT_EQ(app::theatreClock(0), "0:00.0");
    EXPECT_EQ(app::theatreClock(5.26), "0:05.2");
    EXPECT_EQ(app::theatreClock(65.05), "1:05.0");
    EXPECT_EQ(app::theatreClock(-3), "0:00.0");
}

} // namespace
