// Loading a scene from its file to the end of its first frame: read, parse and check (templates,
// fields, references), build the objects, wake them, and run the frame that starts them.
//   BM_GeneratedScene  5,000 objects with 15,000 components (probe, mesh renderer, box collider)
//   BM_ParseOnly       the same file, read and checked without building
//   BM_ShippedScene    the largest scene the game ships ("GamePlay" of the money set)
//   BM_ShippedSceneParse  the same file, read and checked without building
//   BM_MoneyGamePlay20 the money "GamePlay" with all 20 level slots built: the twenty shipped levels
//                      (were any place of the list empty, the shipped levels would be dressed again
//                      into it: copy k of level k % built, 3 km further on each)
//   BM_LevelStart      what showing a level costs once the scene is up: its content files are read
//                      and built then (the first showing in a run; later ones reuse the read files)
//   BM_HeaviestLevelContentParse  the heaviest level's content file, read and checked
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"
#include "world/level_content.hpp"

namespace {

namespace fs = std::filesystem;

// Heap in use, for what a kept plan holds.
double heapBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

// One object with its three components; each probe refers to its block's parent and to the
// first part's probe. Objects stand 3 m apart, so their boxes do not overlap.
std::string objectJson(const std::string& name, float x, int block, const std::string& children) {
    const std::string parent = "Block" + std::to_string(block);
    std::ostringstream s;
    s << "{ \"name\": \"" << name << "\", \"position\": [" << 3 * x << ", 0, " << 3 * block
      << "], \"rotation\": [0, " << (block % 360) << ", 0], \"components\": ["
      << "{ \"type\": \"EngineProbe\", \"fields\": { \"number\": " << block << ", \"label\": \"" << name
      << "\", \"other\": { \"object\": \"" << parent << "\" }, \"peer\": { \"object\": \"" << parent
      << "/Part0\", \"component\": \"EngineProbe\" }, \"numbers\": [1, 2, 3] } }, "
      << "{ \"type\": \"MeshRenderer\", \"fields\": { \"builtin\": \"box\", \"color\": [0.5, 0.5, 0.5] } }, "
      << "{ \"type\": \"BoxCollider\", \"fields\": { \"size\": [1, 2, 1] } } ]" << children << " }";
    return s.str();
}

// `blocks` blocks of a parent and four children.
std::string generatedScene(int blocks) {
    std::ostringstream s;
    s << "{ \"objects\": [\n";
    for (int b = 0; b < blocks; ++b) {
        std::string parts;
        for (int p = 0; p < 4; ++p)
            parts += (p ? ", " : "") + objectJson("Part" + std::to_string(p), static_cast<float>(p), b, "");
        s << objectJson("Block" + std::to_string(b), 0, b, ", \"children\": [" + parts + "]")
          << (b + 1 < blocks ? ",\n" : "\n");
    }
    s << "] }\n";
    return s.str();
}

class GeneratedFile {
public:
    GeneratedFile() {
        path_ = fs::temp_directory_path() / ("redline_scene_bench_" + std::to_string(::getpid()) + ".json");
        std::ofstream(path_) << generatedScene(1000);
    }
    ~GeneratedFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    [[nodiscard]] std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

void BM_GeneratedScene(benchmark::State& state) {
    GeneratedFile file;
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<rl::World>();
        world->makeCurrent();
        state.ResumeTiming();
        std::string error;
        auto plan = rl::scene::parseFile(file.path(), error);
        if (!plan) {
            state.SkipWithError(error.c_str());
            break;
        }
        rl::scene::instantiate(*world, *plan);
        world->runFrame(1.0 / 60);
        objects = world->objectCount();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_GeneratedScene)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ParseOnly(benchmark::State& state) {
    GeneratedFile file;
    for (auto _ : state) {
        std::string error;
        auto plan = rl::scene::parseFile(file.path(), error);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShippedScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<rl::World>();
        world->makeCurrent();
        rl::SceneManager& sm = rl::SceneManager::of(*world);
        sm.setChain("money");
        state.ResumeTiming();
        if (!sm.LoadScene("GamePlay")) {
            state.SkipWithError("the money set has no loadable GamePlay scene");
            break;
        }
        world->runFrame(1.0 / 60);
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(world->objectCount());
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShippedScene)->Unit(benchmark::kMillisecond)->Iterations(10);

// The largest shipped scene read and checked, nothing built and nothing kept. `plan_MB`: the heap its
// checked plan holds, as the scene loader keeps it for the next load of the scene.
void BM_ShippedSceneParse(benchmark::State& state) {
    const std::string path = rl::assets::contentDir() + "/scenes/money/GamePlay.json";
    double held = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        std::string error;
        auto plan = rl::scene::parseFile(path, error, rl::scene::KeepPlan::No);
        if (!plan) {
            state.SkipWithError(error.c_str());
            break;
        }
        held = heapBytes() - before;
        state.counters["objects"] = static_cast<double>(rl::scene::objectCount(*plan));
        benchmark::DoNotOptimize(plan);
    }
    state.counters["plan_MB"] = held / (1024.0 * 1024.0);
}
BENCHMARK(BM_ShippedSceneParse)->Unit(benchmark::kMillisecond)->Iterations(10);

// The money "GamePlay" scene with every one of the 20 level slots built: the shipped scene as it is
// now that every place of the list holds a level. Should places be empty again, the built levels
// stand in for the rest: slot k gets a copy of level k % n, moved k - k % n slots (3 km each) along
// x, and the level list names all 20.
class TwentyLevelScene {
public:
    TwentyLevelScene() {
        using nlohmann::json;
        std::ifstream in(rl::assets::contentDir() + "/scenes/money/GamePlay.json");
        json doc = json::parse(in);
        for (json& o : doc["objects"]) {
            if (o["name"] == "Levels") {
                json& levels = o["children"];
                const std::size_t built = levels.size();
                for (std::size_t k = built; k < 20; ++k) {
                    json copy = levels[k % built];
                    copy["name"] = "Level" + std::to_string(k);
                    copy["position"] = {3000.0 * static_cast<double>(k - k % built), 0, 0};
                    levels.push_back(copy);
                }
                built_ = built;
            }
            if (o["name"] == "GameManager")
                for (json& c : o["components"])
                    if (c["type"] == "GamePlayController") {
                        json list = json::array();
                        for (int k = 0; k < 20; ++k)
                            list.push_back({{"object", "Levels/Level" + std::to_string(k)}});
                        c["fields"]["levelsList"] = list;
                    }
        }
        path_ = fs::temp_directory_path() / ("redline_gameplay20_" + std::to_string(::getpid()) + ".json");
        std::ofstream(path_) << doc.dump();
    }
    ~TwentyLevelScene() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    [[nodiscard]] std::string path() const { return path_.string(); }
    [[nodiscard]] std::size_t builtLevels() const { return built_; }

private:
    fs::path path_;
    std::size_t built_ = 0;
};

void BM_MoneyGamePlay20(benchmark::State& state) {
    TwentyLevelScene file;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<rl::World>();
        world->makeCurrent();
        state.ResumeTiming();
        std::string error;
        auto plan = rl::scene::parseFile(file.path(), error);
        if (!plan) {
            state.SkipWithError(error.c_str());
            break;
        }
        rl::scene::instantiate(*world, *plan);
        world->runFrame(1.0 / 60);
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(world->objectCount());
        world.reset();
        state.ResumeTiming();
    }
    state.counters["levels"] = 20;
    state.counters["shipped"] = static_cast<double>(file.builtLevels());
}
BENCHMARK(BM_MoneyGamePlay20)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelStart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<rl::World>();
        world->makeCurrent();
        rl::SceneManager& sm = rl::SceneManager::of(*world);
        sm.setChain("money");
        if (!sm.LoadScene("GamePlay")) {
            state.SkipWithError("the money set has no loadable GamePlay scene");
            break;
        }
        world->runFrame(1.0 / 60);
        rl::GameObject* levels = world->Find("Levels");
        rl::Transform* found = levels ? levels->transform().Find("Level3") : nullptr;
        rl::GameObject* level = found ? &found->gameObject() : nullptr;
        if (!level) {
            state.SkipWithError("no Levels/Level3");
            break;
        }
        const double before = static_cast<double>(world->objectCount());
        rl::LevelContent::forgetFiles();
        state.ResumeTiming();
        level->SetActive(true);
        world->runFrame(1.0 / 60);
        state.PauseTiming();
        state.counters["built"] = static_cast<double>(world->objectCount()) - before;
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMillisecond)->Iterations(10);

// The heaviest level's content file, read and checked with nothing kept: what showing it again
// costs once its plan is no longer held. `plan_MB`: the heap the checked plan holds while kept.
void BM_HeaviestLevelContentParse(benchmark::State& state) {
    const std::string path = rl::LevelContent::pathOf("money_level_18");
    double held = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        std::string error;
        auto plan = rl::scene::parseFile(path, error, rl::scene::KeepPlan::No);
        if (!plan) {
            state.SkipWithError(error.c_str());
            break;
        }
        held = heapBytes() - before;
        state.counters["objects"] = static_cast<double>(rl::scene::objectCount(*plan));
        benchmark::DoNotOptimize(plan);
    }
    state.counters["plan_MB"] = held / (1024.0 * 1024.0);
}
BENCHMARK(BM_HeaviestLevelContentParse)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
