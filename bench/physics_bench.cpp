// One physics step of a level-sized world, ours against Bullet's bare step of the same world.
//
// The level: a 400 m mesh ground, 500 static boxes, 50 trigger volumes, one bike on two ray-cast
// wheels riding in circles and three idle bikes resting on theirs. "Ours" is the whole fixed-step
// physics the game pays for (sync, gravity and drag, wheels, Bullet, write-back, events and their
// dispatch); "bare" is btDiscreteDynamicsWorld::stepSimulation alone on an identical world.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"

// Every allocation of the program is counted, so that a benchmark can say how many a step makes.
// (The compiler sees malloc's memory handed to delete; these operators are that pair's replacement.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::uint64_t> g_allocations{0};
}
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace rl;

struct Level {
    World world;
    PhysicsWorld* pw = nullptr;
    WheelCollider* rear = nullptr;
    WheelCollider* front = nullptr;

    Level(int boxes, int triggers) {
        world.makeCurrent();
        pw = &world.service<PhysicsWorld>();
        // Ground: a 400 m grid of 8 m quads.
        GameObject& g = world.CreateGameObject("Ground");
        auto& mesh = g.AddComponent<MeshCollider>();
        const int n = 50;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                mesh.vertices.push_back(Vec3(-200 + 8.0f * static_cast<float>(x),
                                             0.05f * std::sin(static_cast<float>(x * 7 + z * 3)),
                                             -200 + 8.0f * static_cast<float>(z)));
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                mesh.triangles.insert(mesh.triangles.end(), {a, c, b, b, c, d});
            }
        // Scenery and volumes, away from the riding circle.
        for (int i = 0; i < boxes; ++i) {
            GameObject& b = world.CreateGameObject("Prop");
            const float ang = static_cast<float>(i) * 2.39996f;
            const float r = 40 + static_cast<float>(i % 100) * 1.5f;
            b.transform().setPosition(Vec3(r * std::cos(ang), 1, r * std::sin(ang)));
            b.AddComponent<BoxCollider>().size = Vec3(2);
        }
        for (int i = 0; i < triggers; ++i) {
            GameObject& t = world.CreateGameObject("Checkpoint");
            const float ang = static_cast<float>(i) * 0.1256637f;
            t.transform().setPosition(Vec3(15 * std::cos(ang), 1, 15 * std::sin(ang)));
            auto& c = t.AddComponent<BoxCollider>();
            c.size = Vec3(3, 3, 0.5f);
            c.isTrigger = true;
        }
        auto bike = [&](Vec3 at) {
            GameObject& b = world.CreateGameObject("Bike");
            b.transform().setPosition(at + Vec3(0, 0.47f, 0));
            b.AddComponent<BoxCollider>().size = Vec3(0.4f, 0.4f, 1.6f);
            auto& rb = b.AddComponent<Rigidbody>();
            rb.mass = 250;
            rb.constraints = FreezeRotationZ;
            WheelCollider* ws[2];
            for (int i = 0; i < 2; ++i) {
                GameObject& h = world.CreateGameObject("Wheel", &b.transform());
                h.transform().setLocalPosition(Vec3(0, 0, i == 0 ? 0.7f : -0.7f));
                auto& wc = h.AddComponent<WheelCollider>();
                wc.radius = 0.3f;
                wc.mass = 1000;
                wc.suspensionSpring = {35000, 4000, 0.5f};
                ws[i] = &wc;
            }
            return std::pair(ws[0], ws[1]);
        };
        auto [f, r] = bike(Vec3(0, 0, -10));
        front = f;
        rear = r;
        rear->motorTorque = 300;
        front->steerAngle = 12;
        for (int i = 0; i < 3; ++i)
            bike(Vec3(-30 + 4.0f * static_cast<float>(i), 0, 30)).second->brakeTorque = 500;
        // Settle, and get the rider going.
        for (int i = 0; i < 200; ++i)
            stepOurs();
    }
    void stepOurs() {
        pw->step(0.02f);
        pw->dispatchEvents();
    }
};

void BM_PhysicsStepOurs(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::uint64_t allocations = g_allocations.load();
    for (auto _ : state)
        level.stepOurs();
    // Heap allocations a step makes (after the first few hundred steps: the lists have grown).
    state.counters["allocs_per_step"] =
        static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(state.iterations());
    state.counters["hash"] = static_cast<double>(level.pw->stateHash() % 1000);
}
BENCHMARK(BM_PhysicsStepOurs)->Args({500, 50})->Args({0, 0})->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepBareBullet(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        level.pw->bareBulletStep(0.02f);
}
BENCHMARK(BM_PhysicsStepBareBullet)->Args({500, 50})->Args({0, 0})->Unit(benchmark::kMicrosecond);

// The bookkeeping alone: noticing what the game changed in the scene since the last step.
void BM_PhysicsSceneSync(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        level.pw->syncScene();
}
BENCHMARK(BM_PhysicsSceneSync)->Args({500, 50})->Args({0, 0})->Unit(benchmark::kMicrosecond);

// Both in one loop, alternating, so that the ratio is read on the same machine state.
void BM_PhysicsOverheadRatio(benchmark::State& state) {
    Level ours(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Level bare(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, bareNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.stepOurs();
        auto t1 = Clock::now();
        bare.pw->bareBulletStep(0.02f);
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursNs / n / 1000;
    state.counters["bare_us"] = bareNs / n / 1000;
    state.counters["ratio"] = bareNs > 0 ? oursNs / bareNs : 0;
}
BENCHMARK(BM_PhysicsOverheadRatio)->Args({500, 50})->Args({0, 0})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
