// Cost of the bikes in a level: one ridden bike circling at full throttle and full lock, and three
// idle bikes held by their brakes, all from the game's templates with their riders. A whole frame
// (one physics step, the frame updates, the rider and animator passes), the physics step alone
// (the bikes' own steps and the world's), and the bike controllers' work alone.
#include <benchmark/benchmark.h>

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
    Level() {
        w.makeCurrent();
        pw = &w.service<PhysicsWorld>();
        GameObject& g = w.CreateGameObject("Ground");
        g.tag = "street";
        MeshCollider& m = g.AddComponent<MeshCollider>();
        const float h = 1000;
        m.vertices = {Vec3(-h, 0, -h), Vec3(-h, 0, h), Vec3(h, 0, h), Vec3(h, 0, -h)};
        m.triangles = {0, 1, 2, 0, 2, 3};
        std::string text = R"({ "objects": [)";
        for (int i = 0; i < 4; ++i)
            text += std::string(i ? "," : "") + R"({ "template": "bike_)" + std::to_string(i) +
                    R"(", "name": "Bike)" + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(8 * i) + ", 0, 0] }";
        text += "] }";
        std::string error;
        auto plan = scene::parseText(text, "bike bench", error);
        if (!plan) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        for (GameObject* root : scene::instantiate(w, *plan))
            bikes.push_back(root->GetComponent<BikeControl>());
        bikes[0]->activeControl = true;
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

} // namespace

BENCHMARK_MAIN();
