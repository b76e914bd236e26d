// Recorded runs: what recording costs a frame, how big a minute of riding is on disk, and how fast a
// recording replays headless.
//   BM_RecordFrame     the recorder's work in one frame of a money level being recorded (the input
//                      state taken and compared, the frame kept), with a few keys held; budget: a
//                      median under 2 us. The once-a-second state sample is BM_StateSample.
//   BM_StateSample     one state sample of a level (every rigid body and every object's pose).
//   BM_PoseSample      the ghost's part of recording a frame: the ridden bike's 13 moving parts
//                      read and, every other frame at 60 a second, a sample of the pose track kept.
//   BM_GhostFrame      a ghost riding beside the player, one frame: the best run's poses blended
//                      for the moment, the ghost's parts placed, its distance to the camera; budget:
//                      under 20 us.
//   BM_RideFile        the autopilot's ride of level 0 recorded and saved: counters bytes_per_minute
//                      (of game time, the whole file), track_bytes_per_minute (of that, the pose
//                      track the ghosts ride) and file_bytes.
//   BM_Replay          that ride replayed headless: counter sim_per_wall (simulated seconds per wall
//                      second, as the level benchmark gives it).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/autopilot_run.hpp"
#include "app/replay_run.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"
#include "recorded_ride.hpp"
#include "riding/ghost.hpp"

namespace {

namespace fs = std::filesystem;
using namespace rl;

// A world with money level 0 loaded and its run being recorded, as the program records it (the
// ghosts' pose track with it); best runs are read from `folder`.
struct RecordedLevel {
    World world;
    replay::RunRecorder* recorder = nullptr;
    GhostRider* ghosts = nullptr;
    explicit RecordedLevel(const std::string& folder = "") {
        World::resetStatics();
        log::setConsole(false);
        world.makeCurrent();
        world.profileFrames = false;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world).setChain("money");
        ghosts = &GhostRider::attach(world, folder);
        recorder = &replay::RunRecorder::attach(world, "");
        recorder->beforeSave = [g = ghosts](replay::Recording& r) { r.poses = g->track(); };
        world.prefs().setInt(keys::selectLeveNo, 0);
        SceneManager::of(world).LoadScene("GamePlay");
        for (int i = 0; i < 30; ++i)
            world.runFrame(1.0 / 60);
        world.input().setKey("up", true);
        world.input().setKey("left", true);
        world.input().setAxis("Vertical", 1);
        world.input().setAcceleration(Vec3(0.1f, 0, -0.99f));
    }
};

void BM_RecordFrame(benchmark::State& state) {
    RecordedLevel level;
    if (!level.recorder->recording()) {
        state.SkipWithError("the level run was not being recorded");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state) {
        // Every few frames a key changes, as a rider's hands do.
        if ((++n & 15) == 0) level.world.input().setKey("left", (n & 16) != 0);
        level.recorder->frameStart(level.world);
        level.recorder->frameEnd(level.world);
        level.world.input().endFrame();
    }
}
BENCHMARK(BM_RecordFrame)->Iterations(200000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StateSample(benchmark::State& state) {
    RecordedLevel level;
    std::uint32_t s = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(replay::sampleState(level.world, ++s));
}
BENCHMARK(BM_StateSample)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PoseSample(benchmark::State& state) {
    RecordedLevel level;
    TimeState& clock = level.world.time();
    for (auto _ : state) {
        // The clock of a frame at 60 a second with its physics step (50 a second).
        clock.time += 1.0 / 60;
        clock.fixedTime = clock.time;
        level.ghosts->frameEnd(level.world);
    }
    state.counters["samples"] = static_cast<double>(level.ghosts->track().samples());
}
BENCHMARK(BM_PoseSample)->Iterations(200000)->Repetitions(5)->ReportAggregatesOnly(true);

using bench::rideLevel0;

void BM_RideFile(benchmark::State& state) {
    log::setConsole(false);
    const replay::Recording r = rideLevel0();
    const fs::path path = fs::temp_directory_path() / "redline-replay-bench.rlr";
    std::string error;
    for (auto _ : state)
        if (!replay::save(r, path.string(), error)) state.SkipWithError(error.c_str());
    const double bytes = static_cast<double>(fs::file_size(path));
    replay::Recording bare = r;
    bare.poses = replay::PoseTrack{};
    if (!replay::save(bare, path.string(), error)) state.SkipWithError(error.c_str());
    const double track = bytes - static_cast<double>(fs::file_size(path));
    state.counters["file_bytes"] = bytes;
    state.counters["bytes_per_minute"] = r.seconds > 0 ? bytes / (r.seconds / 60) : 0;
    state.counters["track_bytes_per_minute"] = r.seconds > 0 ? track / (r.seconds / 60) : 0;
    state.counters["frames"] = static_cast<double>(r.frames());
    fs::remove(path);
}
BENCHMARK(BM_RideFile)->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
    log::setConsole(false);
    const replay::Recording r = rideLevel0();
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        const replay::ReplayResult res = replay::replayRun(r);
        if (!res.verified()) state.SkipWithError("the replay did not verify");
        simulated += r.seconds;
        wall += res.wallSeconds;
    }
    state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);

void BM_GhostFrame(benchmark::State& state) {
    log::setConsole(false);
    const replay::Recording best = rideLevel0();
    const fs::path folder = fs::temp_directory_path() / "redline-ghost-bench";
    fs::create_directories(folder);
    std::string error;
    if (!replay::save(best, replay::Library{folder.string()}.bestPath("money", 0), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        RecordedLevel level(folder.string());
        if (level.ghosts->ghost() == nullptr) {
            state.SkipWithError("no ghost rode");
        } else {
            GhostRider::rideStarts(level.world); // the ghost rides from here, not standing at the start
            TimeState& clock = level.world.time();
            const double start = clock.fixedTime;
            std::size_t n = 0;
            for (auto _ : state) {
                // Along the whole best run, a frame at 60 a second at a time.
                clock.fixedTime = start + static_cast<double>(n++ % 1500) / 60;
                level.ghosts->afterUpdate(level.world);
            }
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_GhostFrame)->Iterations(100000)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
