// Recorded runs: the input state survives the trip through bytes, files survive the trip through
// disk, and a recorded keyboard ride of level 0 replays to the bit, while one changed byte of its
// inputs or another build's identity does not.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/automation.hpp"
#include "app/replay_run.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_tape.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"
#include "record_fixture.hpp"

namespace {

using namespace rl;
using replay::Recording;

// Turns a state into its bytes, the form in which these tests compare two states and fill the
// frames of made-up recordings. The string starts empty, so the result holds this one state alone.
std::string encoded(const InputState& in) {
    std::string s;
    InputTape::encode(in, s);
    return s;
}

// Sets one thing of each kind, sends the state through bytes into a fresh InputState, and asks
// that one the questions a game script would ask.
TEST(InputTape, EveryPartOfTheStateComesBack) {
    InputState in;
    in.setKey("up", true);
    in.setKey("left shift", true);
    in.setKey("x", true);
    in.setKey("x", false); // down and up in one frame: both edges
    in.setAxis("Horizontal", -0.25f);
    in.setButton("Fire1", true);
    in.setMouseButton(0, true);
    in.setMousePosition(Vec2(12.5f, 300));
    in.touchBegin(Vec2(40, 50));
    // Moving from (40, 50) to (44, 52) within the frame gives the touch a delta of (4, 2), which
    // has to come back along with its position.
    in.touchMove(Vec2(44, 52));
    in.setAcceleration(Vec3(0.1f, -0.2f, -0.97f));
    in.setScreenSize(Vec2(800, 600));
    const std::string bytes = encoded(in);

    InputState out;
    ASSERT_TRUE(InputTape::decode(out, bytes));
    // Encoding the decoded state again also covers what is encoded but has no getter check below.
    EXPECT_EQ(encoded(out), bytes);
    EXPECT_TRUE(out.GetKey("up"));
    EXPECT_TRUE(out.GetKeyDown("left shift"));
    EXPECT_TRUE(out.GetKeyDown("x"));
    EXPECT_TRUE(out.GetKeyUp("x"));
    EXPECT_FALSE(out.GetKey("x"));
    EXPECT_FLOAT_EQ(out.GetAxis("Horizontal"), -0.25f);
    EXPECT_TRUE(out.GetButtonDown("Fire1"));
    EXPECT_TRUE(out.GetMouseButtonDown(0));
    ASSERT_EQ(out.touchCount(), 1);
    EXPECT_EQ(out.GetTouch(0).position, Vec2(44, 52));
    EXPECT_EQ(out.GetTouch(0).deltaPosition, Vec2(4, 2));
    EXPECT_EQ(out.acceleration(), Vec3(0.1f, -0.2f, -0.97f));
    EXPECT_EQ(out.screenSize(), Vec2(800, 600));
    // The next frame has no edges left, in both.
    in.endFrame();
    // Both states step on before they are compared again, so a decoded state that looks right now
    // but carries on differently fails here.
    out.endFrame();
    EXPECT_EQ(encoded(out), encoded(in));
}

TEST(InputTape, EqualStatesGiveEqualBytesAndBadBytesAreRefused) {
    InputState a, b;
    for (const char* k : {"a", "b", "c", "left", "right"})
        a.setKey(k, true);
    // The same five keys as above, pressed in another order.
    for (const char* k : {"right", "c", "left", "b", "a"})
        b.setKey(k, true);
    EXPECT_EQ(encoded(a), encoded(b)); // however the sets happen to be ordered
    InputState c;
    std::string bytes = encoded(a);
    // Each refusal breaks the input in its own way: three bytes missing from the end, one byte too
    // many, and a single byte that is no state.
    EXPECT_FALSE(InputTape::decode(c, bytes.substr(0, bytes.size() - 3)));
    EXPECT_FALSE(InputTape::decode(c, bytes + "x"));
    EXPECT_FALSE(InputTape::decode(c, "\x09"));
    // The first two refused strings carried "a" as held, so this shows that a failed decode leaves
    // no half-read keys behind.
    EXPECT_FALSE(c.GetKey("a"));
}

// Builds a recording by hand, without a world or a ride. Its sample values are made up, so it
// serves the file and library tests but cannot be verified by a replay. Chain "money" and level 3
// are what the library tests pass to bestPath.
Recording sampleRecording(int frames) {
    Recording r;
    r.buildId = std::string(replay::buildIdentity());
    r.chain = "money";
    r.scene = "GamePlay";
    r.level = 3;
    r.store.push_back({"selectLeveNo", 0, 3, ""});
    r.store.push_back({"name", 2, 0, "rider"});
    InputState in;
    for (int i = 0; i < frames; ++i) {
        // The key is held for frames 0 to 29, released for 30 to 59, held again from 60, and so
        // on.
        in.setKey("up", (i / 30) % 2 == 0);
        r.addFrame(1.0f / 60, encoded(in));
        // Comes after addFrame, so that a press or release edge is recorded in its own frame and
        // is gone from the next.
        in.endFrame();
    }
    r.samples.push_back({1, 11, 22, 88.5f, 40, replay::Outcome::Running});
    r.outcome = replay::Outcome::Complete;
    r.timeLeft = 12.5f;
    r.seconds = frames / 60.0;
    return r;
}

// A folder that lives as long as the test using it. Its name contains the running test's name, so
// it can only be made inside a test: current_test_info() is null elsewhere.
struct TempFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("redline-replay-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() {
        std::error_code ec;
        // With an error code, remove_all reports a failed deletion there; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(path, ec);
    }
};

TEST(RecordingFile, KeepsInputsOnlyWhenTheyChangeAndSurvivesDisk) {
    const Recording r = sampleRecording(600);
    EXPECT_EQ(r.frames(), 600u);
    // 600 frames make 20 stretches of 30, each with one edge frame and one steady state: 20 x 2 =
    // 40.
    EXPECT_LE(r.inputs.size(), 40u); // the key flips every 30 frames; edges make a second state each time
    TempFolder dir;
    const std::string path = (dir.path / "a.rlr").string();
    std::string error;
    ASSERT_TRUE(replay::save(r, path, error)) << error;
    EXPECT_LT(std::filesystem::file_size(path), 1500u); // ten seconds of riding in well under 1.5 KB
    Recording back;
    ASSERT_TRUE(replay::load(path, back, error)) << error;
    EXPECT_TRUE(replay::serialize(back) == replay::serialize(r)); // (bytes: not printed)
    EXPECT_EQ(back.store[1].s, "rider");
    // Frame 45 lies inside the first released stretch (45 / 30 = 1, odd), so its input is found
    // through the state stored for an earlier frame.
    EXPECT_EQ(back.inputOf(45), r.inputOf(45));
}

TEST(RecordingFile, DamageIsReportedNotReplayed) {
    const std::string bytes = replay::serialize(sampleRecording(100));
    Recording r;
    std::string error;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 5)},
        {"stray bytes", bytes + "zz"},
        {"not a run", "hello world"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the message of the case before would satisfy the check for a
        // message.
        error.clear();
        EXPECT_FALSE(replay::deserialize(c.bytes, r, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    TempFolder dir;
    const std::string path = (dir.path / "junk.rlr").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before load
    // opens the file.
    std::ofstream(path) << "not compressed at all";
    EXPECT_FALSE(replay::load(path, r, error));
    EXPECT_NE(error.find("not a recorded run"), std::string::npos) << error;
}

// Eight runs of the same chain and level go into a library that keeps five, so they all compete
// for one best place.
TEST(RecordingLibrary, KeepsTheNewestRunsAndEachLevelsBest) {
    TempFolder dir;
    replay::Library lib{dir.path.string(), 5};
    std::string error;
    float bestTime = 0;
    for (int i = 0; i < 8; ++i) {
        Recording r = sampleRecording(10);
        r.timeLeft = static_cast<float>((i * 7) % 11); // 0 7 3 10 6 2 9 5
        r.outcome = i == 6 ? replay::Outcome::Failed : replay::Outcome::Complete;
        // Only completed runs count. The best is the fourth run (i = 3): 21 % 11 = 10 seconds
        // left.
        if (r.outcome == replay::Outcome::Complete) bestTime = std::max(bestTime, r.timeLeft);
        ASSERT_FALSE(lib.add(r, error).empty()) << error;
    }
    EXPECT_EQ(lib.runs().size(), 5u);
    Recording best;
    ASSERT_TRUE(replay::load(lib.bestPath("money", 3), best, error)) << error;
    EXPECT_EQ(best.timeLeft, bestTime);
    // Newest first: the last run added leads the list.
    Recording newest;
    ASSERT_TRUE(replay::load(lib.runs().front(), newest, error));
    // The last run has i = 7, and 49 % 11 = 5.
    EXPECT_EQ(newest.timeLeft, 5);
}

TEST(RecordingLibrary, AnAutopilotRunNeverTakesThePlayersBest) {
    TempFolder dir;
    replay::Library lib{dir.path.string(), 5};
    std::string error;
    const auto ride = [&](const char* driver, float timeLeft) {
        Recording r = sampleRecording(10);
        r.driver = driver;
        r.timeLeft = timeLeft;
        r.outcome = replay::Outcome::Complete;
        // ASSERT leaves only this lambda, not the test, and needs it to return nothing.
        ASSERT_FALSE(lib.add(r, error).empty()) << error;
    };
    // Reads the best run back from disk on each call, so every check sees what the latest add left
    // there.
    const auto best = [&] {
        Recording b;
        EXPECT_TRUE(replay::load(lib.bestPath("money", 3), b, error)) << error;
        return std::make_pair(b.driver, b.timeLeft);
    };
    ride("autopilot", 20);
    EXPECT_EQ(best(), std::make_pair(std::string("autopilot"), 20.0f));
    ride("player", 10); // the player's own run takes the autopilot's place, even slower
    EXPECT_EQ(best(), std::make_pair(std::string("player"), 10.0f));
    ride("autopilot", 50); // and keeps it against a faster autopilot
    EXPECT_EQ(best(), std::make_pair(std::string("player"), 10.0f));
    // Between two runs of the player, more time left wins: 12 beats 10.
    ride("player", 12);
    EXPECT_EQ(best(), std::make_pair(std::string("player"), 12.0f));
}

TEST(RecordingLibrary, OnlyTheBestRunKeepsItsPoseTrack) {
    TempFolder dir;
    replay::Library lib{dir.path.string(), 5};
    std::string error;
    Recording r = sampleRecording(10);
    r.outcome = replay::Outcome::Complete;
    r.poses.parts = 1;
    r.poses.parents = {0};
    r.poses.positions = {1, 2, 3, 4, 5, 6};
    r.poses.rotations = {0, 0, 0, 4095, 0, 0, 0, 4095};
    // add returns the path of the run's own file, which is a different file from the level's best.
    // The two are loaded separately below to compare what each kept.
    const std::string path = lib.add(r, error);
    ASSERT_FALSE(path.empty()) << error;
    Recording run, best;
    ASSERT_TRUE(replay::load(path, run, error)) << error;
    ASSERT_TRUE(replay::load(lib.bestPath("money", 3), best, error)) << error;
    EXPECT_TRUE(run.poses.empty());
    EXPECT_EQ(best.poses.positions, r.poses.positions);
    EXPECT_EQ(run.frames(), r.frames());
}

// The keyboard ride of level 0, recorded in a world of its own as the program records it.
const Recording& keyboardRun() {
    // Recorded once, on first use, and then shared by the tests below. They must copy it before
    // changing anything.
    static const Recording run = [] {
        const std::vector<Recording> runs =
            test::recordRuns(REDLINE_TEST_DIR "/scenarios/replay/keyboard_level0.auto");
        EXPECT_EQ(runs.size(), 1u);
        // back() on an empty list is undefined, so a failed recording gives an empty run, which
        // the frame count check in the next test catches.
        return runs.empty() ? Recording{} : runs.back();
    }();
    return run;
}

TEST(Replay, KeyboardRunOfLevelZeroVerifies) {
    const Recording& r = keyboardRun();
    ASSERT_GT(r.frames(), 600u);
    EXPECT_EQ(r.chain, "money");
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.driver, "player");
    EXPECT_GE(r.samples.size(), 10u);
    const replay::ReplayResult res = replay::replayRun(r);
    EXPECT_TRUE(res.verified()) << res.error << (res.mismatch ? res.mismatch->what : "");
    // Equal counts show that the replay went through to the end instead of stopping early.
    EXPECT_EQ(res.samples.size(), r.samples.size());
    EXPECT_EQ(res.frames, r.frames());
}

// Compares two replays with each other, not with the recording, so a difference here means that
// replaying itself is not repeatable.
TEST(Replay, TheSameRunTwiceGivesTheSameStates) {
    const Recording& r = keyboardRun();
    const replay::ReplayResult a = replay::replayRun(r), b = replay::replayRun(r);
    ASSERT_EQ(a.samples.size(), b.samples.size());
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        EXPECT_EQ(a.samples[i].bodies, b.samples[i].bodies) << i;
        EXPECT_EQ(a.samples[i].transforms, b.samples[i].transforms) << i;
    }
    // The bike moved: the seconds are not all one state.
    ASSERT_GE(a.samples.size(), 5u);
    // Without this, a state value that never changed would pass the loop above.
    EXPECT_NE(a.samples[2].bodies, a.samples[4].bodies);
}

TEST(Replay, OneChangedInputByteFailsAtItsSecond) {
    const Recording& good = keyboardRun();
    // Game time after each frame, from a faithful replay.
    std::vector<double> elapsed;
    (void)replay::replayRun(good, [&](World& w) { elapsed.push_back(w.time().time - good.clock.time); });
    // One entry per frame is what lets elapsed[i] stand for frame i below.
    ASSERT_EQ(elapsed.size(), good.frames());
    // Frames with the throttle key held, a little into a second (so the change and its effect fall
    // in the same second), early, middle and late in the ride.
    std::vector<std::size_t> picks;
    for (double want : {0.3, 0.5, 0.8}) {
        // Starts at that share of the frames and walks on to the first frame that fits: of 1000
        // frames, 0.3 starts at frame 300.
        for (std::size_t i = static_cast<std::size_t>(want * static_cast<double>(good.frames()));
             i < good.frames(); ++i) {
            const double frac = elapsed[i] - std::floor(elapsed[i]);
            const std::string_view in = good.inputOf(i);
            // The pattern includes the byte in front of the name, so the letters "up" within a
            // longer word do not match by themselves.
            if (frac > 0.2 && frac < 0.6 && in.find("\x02up") != std::string_view::npos) {
                picks.push_back(i);
                break;
            }
        }
    }
    ASSERT_EQ(picks.size(), 3u);
    for (std::size_t frame : picks) {
        Recording bad = good;
        std::string changed(good.inputOf(frame));
        // The match starts at the byte before the name, so + 2 is the "p" and the name becomes
        // "uq". The length stays the same.
        changed[changed.find("\x02up") + 2] = 'q'; // "up" is no longer held in this one frame
        // Other frames may share the stored state, so the changed one is added at the end and only
        // this frame's index is pointed at it.
        bad.inputs.push_back(changed);
        bad.frameInput[frame] = static_cast<std::uint32_t>(bad.inputs.size() - 1);
        const replay::ReplayResult res = replay::replayRun(bad);
        ASSERT_TRUE(res.mismatch.has_value()) << "frame " << frame;
        // States are sampled at whole seconds, so a change at 7.3 s first shows in the sample of
        // second 8.
        EXPECT_EQ(res.mismatch->second, static_cast<std::uint32_t>(std::ceil(elapsed[frame])))
            << "frame " << frame;
        EXPECT_FALSE(res.mismatch->what.empty());
    }
}

TEST(Replay, AnotherBuildsRecordingIsRefused) {
    Recording r = keyboardRun();
    // Only the identity differs from a run that verifies, so the refusal can come from nothing
    // else.
    r.buildId = "redline 0.0.1 0123456789ab GNU-1.0 Debug";
    const replay::ReplayResult res = replay::replayRun(r);
    EXPECT_TRUE(res.refused);
    EXPECT_FALSE(res.verified());
    EXPECT_NE(res.error.find("another build"), std::string::npos) << res.error;
    EXPECT_NE(res.error.find(r.buildId), std::string::npos) << res.error;
    EXPECT_TRUE(res.samples.empty()); // nothing was replayed
}

} // namespace
