// The points chain's level scene: loading "GamePlay" for a level, from its file to the end of its
// first frame, with the level manager showing the level and its content built from its file (the
// first showing in a run: the content file is read too), and a level's riding as the autopilot
// rides it, per simulated second.
//   BM_PointsLevelLoad/N   level N (3: the longest content, hills and four riders)
//   BM_PointsLevelRide/N   one simulated second of level N's race, four riders on the road
#include <benchmark/benchmark.h>

#include <memory>

#include "app/points_autopilot_run.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"
#include "world/level_content.hpp"

namespace {

std::unique_ptr<rl::World> freshWorld() {
    rl::World::resetStatics();
    auto world = std::make_unique<rl::World>();
    world->makeCurrent();
    world->headless = true;
    world->profileFrames = false;
    world->setPrefs(std::make_shared<rl::PrefStore>());
    rl::SceneManager::of(*world).setChain("points");
    return world;
}

void BM_PointsLevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = freshWorld();
        world->prefs().setInt(rl::keys::LevelNo, level);
        rl::LevelContent::forgetFiles();
        state.ResumeTiming();
        if (!rl::SceneManager::of(*world).LoadScene("GamePlay")) {
            state.SkipWithError("the points set has no loadable GamePlay scene");
            break;
        }
        world->runFrame(1.0 / 60);
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(world->objectCount());
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PointsLevelLoad)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PointsLevelRide(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    auto world = freshWorld();
    world->prefs().setInt(rl::keys::LevelNo, level);
    if (!rl::SceneManager::of(*world).LoadScene("GamePlay")) {
        state.SkipWithError("the points set has no loadable GamePlay scene");
        return;
    }
    world->runFrame(1.0 / 60);
    rl::autoplay::attachPoints(*world);
    for (int i = 0; i < 420; ++i) // past the countdown: everyone rides
        world->runFrame(1.0 / 60);
    for (auto _ : state)
        for (int i = 0; i < 60; ++i)
            world->runFrame(1.0 / 60);
}
BENCHMARK(BM_PointsLevelRide)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
