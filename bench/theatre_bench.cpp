// The replay theatre's jumps: how long the watcher waits for one. A jump back starts a fresh world and
// re-simulates from the first frame without drawing; a jump forward plays the frames between.
//   BM_TheatreJumpBack   at the end of the autopilot's ride of money level 0, back to its second 1
//                        (the longest wait a jump back can cost on that ride, plus the world's start)
//   BM_TheatreJumpToEnd  from the ride's first frame to its end: counter sim_per_wall (simulated
//                        seconds per wall second)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/autopilot_run.hpp"
#include "app/replay_run.hpp"
#include "app/replay_theatre.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"
#include "recorded_ride.hpp"

namespace {

using namespace rl;

using bench::rideLevel0;

const replay::Recording& ride() {
    static const replay::Recording r = [] {
        log::setConsole(false);
        return rideLevel0();
    }();
    return r;
}

void BM_TheatreJumpBack(benchmark::State& state) {
    replay::Theatre t(ride());
    std::string error;
    if (!t.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        t.seek(t.length());
        state.ResumeTiming();
        t.seek(1);
    }
    state.counters["ride_seconds"] = t.length();
}
BENCHMARK(BM_TheatreJumpBack)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TheatreJumpToEnd(benchmark::State& state) {
    replay::Theatre t(ride());
    std::string error;
    if (!t.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.seek(0);
        const double from = t.time();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        t.seek(t.length());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += t.time() - from;
    }
    state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_TheatreJumpToEnd)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
