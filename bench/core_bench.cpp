// The engine's own cost per frame: many idle components, and many running routines.
#include <benchmark/benchmark.h>

#include "platform/core/game_object.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/world.hpp"

namespace {

// A component with every per-frame callback, doing nothing: the dispatch cost alone.
struct Idle : rl::Component {
    int frames = 0;
    void FixedUpdate() override {}
    void Update() override { ++frames; }
    void LateUpdate() override {}
};

// A routine that waits a frame, then a short game-time wait, forever.
struct Waiter : rl::Component {
    int laps = 0;
    rl::Routine Loop() {
        for (;;) {
            co_await rl::NextFrame{};
            co_await rl::WaitForSeconds{0.05f};
            ++laps;
        }
    }
    void Start() override { StartCoroutine(Loop()); }
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
    rl::World w;
    w.makeCurrent();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        w.CreateGameObject("idle").AddComponent<Idle>();
    w.runFrame(1.0 / 60.0);
    for (auto _ : state)
        w.runFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

void BM_FrameWithRoutines(benchmark::State& state) {
    rl::World w;
    w.makeCurrent();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        w.CreateGameObject("waiter").AddComponent<Waiter>();
    w.runFrame(1.0 / 60.0);
    for (auto _ : state)
        w.runFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithRoutines)->Arg(100);

} // namespace

BENCHMARK_MAIN();
