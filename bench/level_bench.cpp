// A money-chain level ridden headless by the autopilot, every component running, with the real
// (SQLite) preference store: how much faster than real time a level plays, and what one frame
// costs in CPU time (median and 99th percentile).
//   BM_Level0Autopilot   level 0 from a fresh store until the outcome, 1/60 s frames; each
//                        iteration plays it twice, once untimed inside (for sim_per_wall, the
//                        median over the iterations) and once with every frame's CPU time taken
// Counters: sim_per_wall (simulated seconds per wall second; budget at least 1000), sim_per_cpu
// (the same per CPU second of the game's thread), frame_us_p50,
// frame_us_p99 (CPU microseconds a frame; budget 1000 and 3000), complete (1 when it finished),
// news_per_frame (C++ allocations, operator new, a frame of the timed play: a frame that allocates
// pays for it twice, once now and once in the free).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autopilot.hpp"
#include "app/autopilot_run.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace {
// Allocations are counted on the game's thread while it runs a timed frame.
thread_local bool g_countNews = false;
std::uint64_t g_news = 0;
} // namespace

// The replaced pair hands malloc's blocks to free; GCC cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (g_countNews) ++g_news;
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

double cpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

using PhaseSums = std::array<double, static_cast<std::size_t>(rl::FramePhase::Count)>;

struct Play {
    double simulated = 0, wall = 0, cpu = 0;
    bool complete = false;
    bool loaded = false;
};

// Level 0 from a fresh store until its outcome. With `frameCosts`, every frame's CPU time and
// phase times are recorded too; without, nothing but the game runs inside the timed loop.
Play playLevel0(const fs::path& dir, std::vector<double>* frameCosts, PhaseSums* phases) {
    Play out;
    fs::create_directories(dir);
    {
        rl::World world;
        world.makeCurrent();
        auto store = std::make_shared<rl::PrefStore>();
        if (!store->open((dir / "prefs.sqlite").string())) return out;
        world.setPrefs(store);
        world.profileFrames = frameCosts != nullptr; // the untimed pass runs as the headless game does
        auto& sm = rl::SceneManager::of(world);
        sm.setChain("money");
        world.prefs().setInt(rl::keys::selectLeveNo, 0);
        if (!sm.LoadScene("GamePlay")) return out;
        world.runFrame(1.0 / 60.0);
        auto* gp = world.FindObjectOfType<rl::GamePlayController>();
        if (!gp) return out;
        out.loaded = true;
        rl::autoplay::attach(world);
        const double t0 = world.time().time;
        const auto w0 = std::chrono::steady_clock::now();
        const double cpu0 = cpuMicros();
        if (frameCosts) {
            while (!(gp->LevComplete || gp->LevFail) && world.time().time - t0 < 300) {
                const double c0 = cpuMicros();
                g_countNews = true;
                world.runFrame(1.0 / 60.0);
                g_countNews = false;
                frameCosts->push_back(cpuMicros() - c0);
                for (std::size_t i = 0; i < phases->size(); ++i)
                    (*phases)[i] += world.profile().micros[i];
            }
        } else {
            while (!(gp->LevComplete || gp->LevFail) && world.time().time - t0 < 300)
                world.runFrame(1.0 / 60.0);
        }
        out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        out.cpu = (cpuMicros() - cpu0) / 1e6;
        out.simulated = world.time().time - t0;
        out.complete = gp->LevComplete;
        world.prefs().flush();
    }
    rl::World::resetStatics();
    fs::remove_all(dir);
    return out;
}

void BM_Level0Autopilot(benchmark::State& state) {
    rl::log::setConsole(false);
    std::vector<double> frameCosts;
    PhaseSums phaseSums{};
    std::vector<double> perWall, perCpu; // one figure per untimed play
    bool complete = true;
    int run = 0;
    for (auto _ : state) {
        const fs::path base =
            fs::temp_directory_path() / ("redline-level-bench-" + std::to_string(::getpid()));
        const Play fast = playLevel0(base / std::to_string(run++), nullptr, nullptr);
        const Play timed = playLevel0(base / std::to_string(run++), &frameCosts, &phaseSums);
        if (!fast.loaded || !timed.loaded) {
            state.SkipWithError("level 0 did not load");
            break;
        }
        if (fast.wall > 0) perWall.push_back(fast.simulated / fast.wall);
        if (fast.cpu > 0) perCpu.push_back(fast.simulated / fast.cpu);
        complete = complete && fast.complete && timed.complete;
    }
    if (frameCosts.empty()) return;
    std::sort(frameCosts.begin(), frameCosts.end());
    const auto at = [&](double q) {
        return frameCosts[static_cast<std::size_t>(q * static_cast<double>(frameCosts.size() - 1))];
    };
    // Medians over the plays: one play is a fraction of a second, and a shared machine has slow
    // moments.
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["sim_per_wall"] = median(perWall);
    // The same per second of this thread's CPU time: steadier than wall time on a shared machine,
    // where other work takes the processor away.
    state.counters["sim_per_cpu"] = median(perCpu);
    state.counters["frame_us_p50"] = at(0.5);
    state.counters["frame_us_p99"] = at(0.99);
    state.counters["frames"] =
        static_cast<double>(frameCosts.size()) / static_cast<double>(state.iterations());
    state.counters["complete"] = complete ? 1 : 0;
    state.counters["news_per_frame"] = static_cast<double>(g_news) / static_cast<double>(frameCosts.size());
    // Where a frame's time goes, on average (wall microseconds per frame and phase).
    for (std::size_t i = 0; i < phaseSums.size(); ++i)
        state.counters[std::string("us_") + rl::FrameProfile::phaseName(static_cast<rl::FramePhase>(i))] =
            phaseSums[i] / static_cast<double>(frameCosts.size());
}
BENCHMARK(BM_Level0Autopilot)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

BENCHMARK_MAIN();
