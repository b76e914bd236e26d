// What sound costs a frame: advancing every source's voices (always, headless too), and mirroring
// them onto an output (window mode). The scene has a bike's three engine layers whose pitch
// follows the revs every frame, looping music, and a one-shot cue every few frames. Then what a
// clip costs from its file to its first voice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"

namespace {

std::unique_ptr<rl::AudioClip> tone(const char* name, double seconds) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * 22050));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(6000.0 * std::sin(0.05 * static_cast<double>(i)));
    return std::make_unique<rl::AudioClip>(rl::SoundData::fromSamples(name, 22050, 1, std::move(s)));
}

struct Scene {
    rl::World world;
    std::unique_ptr<rl::AudioClip> engine = tone("engine", 1.0), music = tone("music", 15.0),
                                   cue = tone("cue", 0.4);
    std::vector<rl::AudioSource*> layers;
    rl::AudioSource* cues = nullptr;
    int frame = 0;

    explicit Scene(int bikes) {
        world.makeCurrent();
        for (int b = 0; b < bikes; ++b)
            for (int l = 0; l < 3; ++l) {
                auto& s = world.CreateGameObject("layer").AddComponent<rl::AudioSource>();
                s.clip = engine.get();
                s.loop = true;
                s.Play();
                layers.push_back(&s);
            }
        auto& m = world.CreateGameObject("music").AddComponent<rl::AudioSource>();
        m.clip = music.get();
        m.loop = true;
        m.Play();
        cues = &world.CreateGameObject("cues").AddComponent<rl::AudioSource>();
        world.runFrame(1.0 / 60.0);
    }

    // What the game's components do in a frame, then the audio system's two passes.
    void step(rl::audio::AudioSystem& system) {
        ++frame;
        const float revs = 1.0f + 0.5f * std::sin(0.01f * static_cast<float>(frame));
        for (std::size_t i = 0; i < layers.size(); ++i) {
            layers[i]->pitch = revs;
            layers[i]->volume = (i % 3 == 0) ? 1.0f - revs * 0.3f : revs * 0.3f;
        }
        if (frame % 10 == 0) cues->PlayOneShot(cue.get());
        world.time().realtimeSinceStartup += 1.0 / 60.0;
        system.frameStart(world);
        system.afterUpdate(world);
    }
};

void BM_HeadlessVoices(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    auto& system = scene.world.service<rl::audio::AudioSystem>();
    for (auto _ : state)
        scene.step(system);
    state.counters["sources"] = static_cast<double>(system.sources().size());
}
BENCHMARK(BM_HeadlessVoices)->Arg(1)->Arg(8)->Arg(32);

// The null output takes the same OpenAL calls as a sound card, without one.
void BM_MirroredOntoOutput(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    auto& system = scene.world.service<rl::audio::AudioSystem>();
    auto device = rl::AudioDevice::openNull();
    if (!device) {
        state.SkipWithError("no OpenAL mixer");
        return;
    }
    system.attachDevice(std::move(device));
    for (auto _ : state)
        scene.step(system);
    state.counters["voices"] = static_cast<double>(system.outputVoiceCount());
}
BENCHMARK(BM_MirroredOntoOutput)->Arg(1)->Arg(8);

// A clip of the game's from its file to its first voice: decoded when loaded (Auto, as the asset
// loader once did) or deferred, read for its format when loaded and decoded for OpenAL's buffer at
// that first play (the asset loader's way now). A one-second engine layer, 88 KB.
void BM_ClipLoadedThenFirstPlayed(benchmark::State& state) {
    auto device = rl::AudioDevice::openNull();
    if (!device) {
        state.SkipWithError("no OpenAL mixer");
        return;
    }
    const std::filesystem::path file =
        std::filesystem::path(rl::assets::contentDir()) / "sounds" / "engine_twin_idle.wav";
    const auto keep = state.range(0) ? rl::SoundData::Keep::Deferred : rl::SoundData::Keep::Auto;
    for (auto _ : state) {
        const auto sound = rl::SoundData::load(file, keep);
        if (!sound) {
            state.SkipWithError("cannot read the clip");
            return;
        }
        benchmark::DoNotOptimize(device->play(*sound, 1.0f, 1.0f, false));
        device->release(*sound);
    }
    state.SetLabel(state.range(0) ? "deferred" : "decoded when loaded");
}
BENCHMARK(BM_ClipLoadedThenFirstPlayed)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
