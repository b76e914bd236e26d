// Recorded runs: what recording costs a frame, how big a minute of riding is on disk, and how fast a
// recording replays headless.
//   BM_RecordFrame     the recorder's work in one frame of a money level being recorded (the input
//                      state taken and compared, the frame kept), with a few keys held; budget: a
//                      median under 2 us. The once-a-second state sample is BM_StateSample.
//   BM_StateSample     one state sample of a level (every rigid body and every object's pose).
//   BM_RideFile        the autopilot's ride of level 0 recorded and saved: counters bytes_per_minute
//                      (of game time) and file_bytes.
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

namespace {

namespace fs = std::filesystem;
using namespace rl;

// A world with money level 0 loaded and its run being recorded.
struct RecordedLevel {
    World world;
    replay::RunRecorder* recorder = nullptr;
    RecordedLevel() {
        World::resetStatics();
        log::setConsole(false);
        world.makeCurrent();
        world.profileFrames = false;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world).setChain("money");
        recorder = &replay::RunRecorder::attach(world, "");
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

// The autopilot's ride of level 0, recorded in a fresh world.
replay::Recording rideLevel0() {
    World::resetStatics();
    replay::Recording out;
    {
        World world;
        world.makeCurrent();
        world.profileFrames = false;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world).setChain("money");
        replay::RunRecorder& rec = replay::RunRecorder::attach(world, "");
        (void)autoplay::rideLevel(world, 0);
        rec.finish();
        if (!rec.finished.empty()) out = rec.finished.back();
    }
    World::resetStatics();
    return out;
}

void BM_RideFile(benchmark::State& state) {
    log::setConsole(false);
    const replay::Recording r = rideLevel0();
    const fs::path path = fs::temp_directory_path() / "redline-replay-bench.rlr";
    std::string error;
    for (auto _ : state)
        if (!replay::save(r, path.string(), error)) state.SkipWithError(error.c_str());
    const double bytes = static_cast<double>(fs::file_size(path));
    state.counters["file_bytes"] = bytes;
    state.counters["bytes_per_minute"] = r.seconds > 0 ? bytes / (r.seconds / 60) : 0;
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

} // namespace

BENCHMARK_MAIN();
