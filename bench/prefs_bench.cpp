// Cost of the preference store on the frame path: the steering channel changes every frame and the
// main loop ticks the store once per frame.
#include "platform/prefs/prefs.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store on a scratch file, removed afterwards, with a realistic number of saved entries.
class ScratchStore {
public:
    ScratchStore() {
        dir_ = fs::temp_directory_path() / ("redline_prefs_bench_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        if (!store.open((dir_ / "prefs.db").string())) std::abort();
        for (int i = 0; i < 60; ++i)
            store.setInt("key" + std::to_string(i), i);
        store.setInt("totalMoney", 12345);
        store.flush();
    }
    ~ScratchStore() {
        store.flush();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    rl::PrefStore store;

private:
    fs::path dir_;
};

// A frame as the game runs it in a spin: set + tick; commits happen when 0.1 s of wall time has passed,
// so this is the cost of a frame when frames are much faster than the commit pace.
void BM_SteeringFrame(benchmark::State& state) {
    ScratchStore s;
    float x = 0.0f;
    for (auto _ : state) {
        x = x < 1.0f ? x + 0.001f : -1.0f;
        s.store.setFloat("valueOfX", x);
        s.store.tick();
    }
    state.counters["commits"] = static_cast<double>(s.store.commitCount());
}
BENCHMARK(BM_SteeringFrame);

// The same frame, with the commit that real frame pacing brings: one transaction every N frames
// (N = 6 at 60 fps, 12 at 120 fps, as 0.1 s of frames). The time shown is per frame, commit included.
void BM_SteeringFrameAtFrameRate(benchmark::State& state) {
    ScratchStore s;
    const auto framesPerCommit = state.range(0);
    float x = 0.0f;
    std::int64_t frame = 0;
    for (auto _ : state) {
        x = x < 1.0f ? x + 0.001f : -1.0f;
        s.store.setFloat("valueOfX", x);
        s.store.tick();
        if (++frame % framesPerCommit == 0) s.store.flush();
    }
}
BENCHMARK(BM_SteeringFrameAtFrameRate)->Arg(6)->Arg(12);

// A frame in which nothing changes (menus, a parked bike): only the tick.
void BM_IdleFrame(benchmark::State& state) {
    ScratchStore s;
    for (auto _ : state)
        s.store.tick();
}
BENCHMARK(BM_IdleFrame);

// A frame that writes the value the key already holds: skipped, never pending.
void BM_UnchangedWriteFrame(benchmark::State& state) {
    ScratchStore s;
    for (auto _ : state) {
        s.store.setFloat("valueOfX", 0.25f);
        s.store.tick();
    }
}
BENCHMARK(BM_UnchangedWriteFrame);

// One transaction with one changed key: what every frame would pay without coalescing.
void BM_CommitOneKey(benchmark::State& state) {
    ScratchStore s;
    int v = 0;
    for (auto _ : state) {
        s.store.setInt("totalMoney", ++v);
        s.store.flush();
    }
}
BENCHMARK(BM_CommitOneKey);

} // namespace

BENCHMARK_MAIN();
