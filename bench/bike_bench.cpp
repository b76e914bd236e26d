// Cost of the bikes in a level: one ridden bike circling at full throttle and full lock, and three
// idle bikes held by their brakes, all from the game's templates with their riders. A whole frame
// (one physics step, the frame updates, the rider and animator passes), the physics step alone
// (the bikes' own steps and the world's), and the bike controllers' work alone; then whole frames
// with 1 to 256 ridden bikes, to see that the cost per bike stays flat.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_loader.hpp"
#include "riding/bike_control.hpp"

namespace {

using namespace rl;

class Level {
public:
    // `count` bikes from the four templates in turn; the first ridden, or all of them, 30 m apart
    // on a square grid (each rides its own circle).
    explicit Level(int count = 4, bool allRidden = false) {
        w.makeCurrent();
        pw = &w.service<PhysicsWorld>();
        GameObject& g = w.CreateGameObject("Ground");
        g.tag = "street";
        MeshCollider& m = g.AddComponent<MeshCollider>();
        const float h = 1000;
        m.vertices = {Vec3(-h, 0, -h), Vec3(-h, 0, h), Vec3(h, 0, h), Vec3(h, 0, -h)};
        m.triangles = {0, 1, 2, 0, 2, 3};
        std::string text = R"({ "objects": [)";
        int side = 1;
        while (side * side < count)
            ++side;
        const int spacing = count <= 4 ? 8 : 30;
        for (int i = 0; i < count; ++i) {
            const int x = count <= 4 ? i : i % side, z = count <= 4 ? 0 : i / side;
            text += std::string(i ? "," : "") + R"({ "template": "bike_)" + std::to_string(i % 4) +
                    R"(", "name": "Bike)" + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(spacing * x) + ", 0, " + std::to_string(spacing * z) + "] }";
        }
        text += "] }";
        std::string error;
        auto plan = scene::parseText(text, "bike bench", error);
        if (!plan) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        for (GameObject* root : scene::instantiate(w, *plan))
            bikes.push_back(root->GetComponent<BikeControl>());
        for (BikeControl* b : bikes)
            b->activeControl = allRidden || b == bikes[0];
        w.prefs().setFloat("accelarator", 1);
        w.prefs().setFloat("valueOfX", 1);
        log::setRingCapacity(64); // the frames log their tuning; keep the ring small
        for (int i = 0; i < 500; ++i)
            w.runFrame(0.02); // into a steady circle
    }
    World w;
    PhysicsWorld* pw = nullptr;
    std::vector<BikeControl*> bikes;
};

void BM_FrameOneRiddenThreeIdle(benchmark::State& state) {
    Level l;
    for (auto _ : state)
        l.w.runFrame(0.02);
    state.counters["speed"] = l.bikes[0]->speed;
}
BENCHMARK(BM_FrameOneRiddenThreeIdle)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepOneRiddenThreeIdle(benchmark::State& state) {
    Level l;
    TimeState& t = l.w.time();
    for (auto _ : state) {
        t.inFixedStep = true;
        for (BikeControl* b : l.bikes)
            b->FixedUpdate();
        l.pw->step(t.fixedDeltaTime);
        l.pw->dispatchEvents();
        t.inFixedStep = false;
    }
}
BENCHMARK(BM_PhysicsStepOneRiddenThreeIdle)->Unit(benchmark::kMicrosecond);

// The controllers alone: four physics-step passes and four frame updates, without the world step.
void BM_BikeControllersOnly(benchmark::State& state) {
    Level l;
    TimeState& t = l.w.time();
    for (auto _ : state) {
        t.inFixedStep = true;
        for (BikeControl* b : l.bikes)
            b->FixedUpdate();
        t.inFixedStep = false;
        for (BikeControl* b : l.bikes)
            b->Update();
    }
}
BENCHMARK(BM_BikeControllersOnly)->Unit(benchmark::kMicrosecond);

// The CPU time this thread has used, in nanoseconds (on a loaded machine wall time also counts the
// time other processes held the core).
double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Cost per bike as the bikes multiply: 1 to 256 bikes, every one ridden in its own circle, a whole
// frame each. us_per_bike is a frame's wall time divided by the bikes, cpu_us_per_bike its CPU time;
// they should stay flat.
void BM_FrameManyBikes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Level l(count, true);
    using Clock = std::chrono::steady_clock;
    double ns = 0, cpuNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = threadCpuNs();
        l.w.runFrame(0.02);
        cpuNs += threadCpuNs() - c0;
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["us_per_bike"] = ns / 1000 / frames / count;
    state.counters["cpu_us_per_bike"] = cpuNs / 1000 / frames / count;
    float speed = 0;
    for (BikeControl* b : l.bikes)
        speed += b->speed;
    state.counters["mean_speed"] = speed / static_cast<float>(count);
}
BENCHMARK(BM_FrameManyBikes)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
