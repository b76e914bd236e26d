// A money-chain level ridden headless by the autopilot, every component running, with the real
// (SQLite) preference store: how much faster than real time a level plays, and what one frame
// costs in CPU time (median and 99th percentile).
//   BM_Level0Autopilot   level 0 from a fresh store until the outcome, 1/60 s frames
// Counters: sim_per_wall (simulated seconds per wall second; budget at least 1000), frame_us_p50,
// frame_us_p99 (CPU microseconds a frame; budget 1000 and 3000), complete (1 when it finished).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.hpp"
#include "app/autopilot_run.hpp"
#include "app/scene_backend.hpp"
#include "gameplay/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace {

namespace fs = std::filesystem;

double cpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_Level0Autopilot(benchmark::State& state) {
    rl::log::setConsole(false);
    std::vector<double> frameCosts;
    std::array<double, static_cast<std::size_t>(rl::FramePhase::Count)> phaseSums{};
    double simulated = 0, wall = 0;
    bool complete = true;
    int run = 0;
    for (auto _ : state) {
        const fs::path dir = fs::temp_directory_path() / ("redline-level-bench-" + std::to_string(::getpid()) + "-" + std::to_string(run++));
        fs::create_directories(dir);
        {
            rl::World world;
            world.makeCurrent();
            rl::app::installSceneBackend();
            auto store = std::make_shared<rl::PrefStore>();
            if (!store->open((dir / "prefs.sqlite").string())) state.SkipWithError("no store");
            world.setPrefs(store);
            auto& sm = rl::SceneManager::of(world);
            sm.setChain("money");
            world.prefs().setInt(rl::keys::selectLeveNo, 0);
            if (!sm.LoadScene("GamePlay")) {
                state.SkipWithError("GamePlay did not load");
                break;
            }
            world.runFrame(1.0 / 60.0);
            auto* gp = world.FindObjectOfType<rl::GamePlayController>();
            if (!gp) {
                state.SkipWithError("no gameplay controller");
                break;
            }
            rl::autoplay::attach(world);
            const double t0 = world.time().time;
            const auto w0 = std::chrono::steady_clock::now();
            while (!(gp->LevComplete || gp->LevFail) && world.time().time - t0 < 300) {
                const double c0 = cpuMicros();
                world.runFrame(1.0 / 60.0);
                frameCosts.push_back(cpuMicros() - c0);
                for (std::size_t i = 0; i < phaseSums.size(); ++i) phaseSums[i] += world.profile().micros[i];
            }
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
            simulated += world.time().time - t0;
            complete = complete && gp->LevComplete;
            world.prefs().flush();
        }
        rl::World::resetStatics();
        fs::remove_all(dir);
    }
    if (frameCosts.empty()) return;
    std::sort(frameCosts.begin(), frameCosts.end());
    const auto at = [&](double q) { return frameCosts[static_cast<std::size_t>(q * static_cast<double>(frameCosts.size() - 1))]; };
    state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
    state.counters["frame_us_p50"] = at(0.5);
    state.counters["frame_us_p99"] = at(0.99);
    state.counters["frames"] = static_cast<double>(frameCosts.size()) / static_cast<double>(state.iterations());
    state.counters["complete"] = complete ? 1 : 0;
    // Where a frame's time goes, on average (wall microseconds per frame and phase).
    for (std::size_t i = 0; i < phaseSums.size(); ++i)
        state.counters[std::string("us_") + rl::FrameProfile::phaseName(static_cast<rl::FramePhase>(i))] =
            phaseSums[i] / static_cast<double>(frameCosts.size());
}
BENCHMARK(BM_Level0Autopilot)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
