// Frame cost of the window mode: a scene of 2,000 meshes, 200 UI widgets and 4 particle systems
// drawn at 1280x720, with the frame's logic, the 3D view, the UI and the buffer swap. Under Xvfb
// this is software rendering (llvmpipe); LP_NUM_THREADS=2 stands in for a two-core machine:
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render_bench
//   LP_NUM_THREADS=2 xvfb-run -a ... bench_render_bench
//
// The headless cases (UI layout and events) need no display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/textures.hpp"
#include "platform/scene/assets.hpp"
#include "platform/ui/imgui_ui.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

using namespace rl;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

RectTransform& rect(World& w, const std::string& name, Transform& parent, Vec2 pos, Vec2 size) {
    GameObject& go = w.CreateGameObject(name, &parent);
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = Vec2(0, 0);
    rt.pivot = Vec2(0, 0);
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
}

// 2,000 meshes of every built-in kind over a textured ground, a camera above them, 4 dust
// emitters, 8 glowing lights, and 200 widgets: 40 buttons (image, button, label, icon), 40 more images
// (shapes, fills and a rotated needle), 20 progress bars, 20 texts.
void buildScene(World& w) {
    std::string err;
    Texture* tex[3] = {assets::load<Texture>("asphalt", err), assets::load<Texture>("wood", err),
                       assets::load<Texture>("metal", err)};
    GameObject& cam = w.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().setLocalPosition(Vec3(0, 12, -30));
    cam.transform().setLocalRotation(math::Euler(20, 0, 0));
    cam.AddComponent<Camera>().farClipPlane = 400;
    w.CreateGameObject("Environment").AddComponent<Environment>();
    GameObject& ground = w.CreateGameObject("Ground");
    ground.transform().setLocalScale(Vec3(20, 1, 20));
    auto& gr = ground.AddComponent<MeshRenderer>();
    gr.builtin = BuiltinMesh::Plane;
    gr.texture = assets::load<Texture>("grass", err);
    const BuiltinMesh kinds[] = {BuiltinMesh::Box, BuiltinMesh::Sphere, BuiltinMesh::Cylinder,
                                 BuiltinMesh::Cone, BuiltinMesh::Capsule};
    for (int i = 0; i < 2000; ++i) {
        GameObject& go = w.CreateGameObject("m" + std::to_string(i));
        go.transform().setLocalPosition(
            Vec3(static_cast<float>(i % 50 - 25) * 3.0f, 0.5f, static_cast<float>(i / 50) * 3.0f));
        go.transform().setLocalRotation(math::Euler(0, static_cast<float>(i * 37 % 360), 0));
        auto& r = go.AddComponent<MeshRenderer>();
        r.builtin = kinds[i % 5];
        r.color = Color{0.3f + 0.7f * static_cast<float>(i % 7) / 7.0f, 0.5f,
                        0.8f - 0.1f * static_cast<float>(i % 5), 1};
        if (i % 3 == 0) r.texture = tex[i % 3 == 0 ? (i / 3) % 3 : 0];
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& go = w.CreateGameObject("dust" + std::to_string(i));
        go.transform().setLocalPosition(Vec3(static_cast<float>(i * 6 - 9), 0.3f, 5));
        go.transform().setLocalRotation(math::Euler(-90, 0, 0));
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.emissionRate = 60;
        ps.startLifetime = 2;
        ps.startSize = 0.8f;
        ps.startColor = Color{0.8f, 0.7f, 0.5f, 0.7f};
    }
    for (int i = 0; i < 8; ++i) {
        GameObject& go = w.CreateGameObject("lamp" + std::to_string(i));
        go.transform().setLocalPosition(Vec3(static_cast<float>(i * 4 - 14), 1, 2));
        auto& l = go.AddComponent<Light>();
        l.color = Color{1, 0.1f, 0.05f, 1};
        l.intensity = 8;
        l.range = 4;
    }

    GameObject& canvas = w.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    Transform& root = canvas.transform();
    for (int i = 0; i < 40; ++i) {
        RectTransform& b =
            rect(w, "button" + std::to_string(i), root,
                 Vec2(20 + static_cast<float>(i % 10) * 125, 560 + static_cast<float>(i / 10) * 40),
                 Vec2(115, 34));
        b.gameObject().AddComponent<Image>().shape = ImageShape::RoundedRect;
        b.gameObject().AddComponent<Button>();
        auto& label =
            rect(w, "label", b.transform(), Vec2(0, 0), Vec2(115, 34)).gameObject().AddComponent<Text>();
        label.text = "Button " + std::to_string(i);
        label.fontSize = 18;
        auto& icon =
            rect(w, "icon", b.transform(), Vec2(4, 7), Vec2(20, 20)).gameObject().AddComponent<Image>();
        icon.shape = ImageShape::Circle;
        icon.color = Color{1, 0.8f, 0.2f, 1};
    }
    const ImageShape shapes[] = {ImageShape::Rect,   ImageShape::Circle,   ImageShape::Ring,
                                 ImageShape::Needle, ImageShape::Triangle, ImageShape::Arrow};
    for (int i = 0; i < 40; ++i) {
        RectTransform& r = rect(
            w, "image" + std::to_string(i), root,
            Vec2(20 + static_cast<float>(i % 20) * 62, 300 + static_cast<float>(i / 20) * 62), Vec2(56, 56));
        auto& img = r.gameObject().AddComponent<Image>();
        img.shape = shapes[i % 6];
        img.color = Color{1, 0.4f, 0.1f, 0.9f};
        if (i % 4 == 1) {
            img.fillMethod = FillMethod::Radial360;
            img.fillAmount = 0.7f;
        }
        if (i % 6 == 3) r.transform().setLocalRotation(math::Euler(0, 0, -45));
        if (i % 10 == 9) img.texture = tex[2];
    }
    for (int i = 0; i < 20; ++i) {
        RectTransform& r = rect(
            w, "bar" + std::to_string(i), root,
            Vec2(20 + static_cast<float>(i % 4) * 310, 200 + static_cast<float>(i / 4) * 18), Vec2(300, 14));
        auto& s = r.gameObject().AddComponent<Slider>();
        s.value = static_cast<float>(i) / 20.0f;
    }
    for (int i = 0; i < 20; ++i) {
        RectTransform& r = rect(
            w, "text" + std::to_string(i), root,
            Vec2(20 + static_cast<float>(i % 5) * 250, 60 + static_cast<float>(i / 5) * 30), Vec2(240, 28));
        auto& t = r.gameObject().AddComponent<Text>();
        t.text = "Speed " + std::to_string(i * 7) + " km/h";
        t.fontSize = 22;
        t.alignment = TextAnchor::MiddleLeft;
    }
}

// One window and GL context for all drawing cases (opening X displays back to back is flaky under
// a loaded Xvfb); null when there is no display.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    Window() {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) {
            error = "no display: run under xvfb-run";
            return;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) {
            error = SDL_GetError();
            return;
        }
        SDL_GL_SetSwapInterval(0);
    }
    static Window& get() {
        static Window w;
        return w;
    }
};

void* glProc(const char* n) {
    return SDL_GL_GetProcAddress(n);
}

enum Parts { Draw3D = 1, DrawUi = 2, ClearOnly = 4 };

void frames(benchmark::State& state, int parts) {
    Window& win = Window::get();
    if (!win.context) {
        state.SkipWithError(win.error.c_str());
        return;
    }
    World w;
    w.makeCurrent();
    w.headless = false;
    buildScene(w);
    World empty; // nothing in it: the renderer only clears
    w.makeCurrent();
    render::GlRenderer renderer;
    ui::ImGuiUi ui;
    std::string err;
    if (!renderer.init(&glProc, err) ||
        !ui.init([&](const Texture* t) { return renderer.textureName(t); }, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    for (int i = 0; i < 60; ++i)
        w.runFrame(1.0 / 60.0); // particles reach their steady state
    ui::OverlayInfo overlay;
    // A smaller drawable shows how much of the cost is per pixel.
    const int width = state.range(0) > 0 ? static_cast<int>(state.range(0)) : kWidth;
    const int height = width * kHeight / kWidth;
    // Where the main thread's time goes: the frame's logic, sending the 3D view, sending the UI,
    // and the swap (which waits for the rasteriser threads to finish what was sent).
    using Clock = std::chrono::steady_clock;
    Clock::duration spent[4] = {};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.runFrame(1.0 / 60.0);
        const auto t1 = Clock::now();
        if (parts & Draw3D) renderer.draw(w, width, height);
        if (parts & ClearOnly) renderer.draw(empty, width, height);
        const auto t2 = Clock::now();
        if (parts & DrawUi) ui.draw(w, width, height, 1.0f / 60.0f, overlay);
        const auto t3 = Clock::now();
        SDL_GL_SwapWindow(win.window); // waits for the software rasteriser to finish the frame
        const auto t4 = Clock::now();
        spent[0] += t1 - t0;
        spent[1] += t2 - t1;
        spent[2] += t3 - t2;
        spent[3] += t4 - t3;
    }
    const char* phases[4] = {"logicMs", "sceneMs", "uiMs", "swapMs"};
    for (int i = 0; i < 4; ++i)
        state.counters[phases[i]] =
            std::chrono::duration<double, std::milli>(spent[i]).count() /
            static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = renderer.stats().meshesDrawn;
    state.counters["triangles"] = renderer.stats().trianglesDrawn;
    state.counters["particles"] = renderer.stats().particlesDrawn;
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["uiWidgets"] = ui.stats().widgets;
    state.counters["uiVertices"] = ui.stats().vertices;
    state.counters["uiCommands"] = ui.stats().commands;
    state.SetLabel(renderer.rendererName());
}

void BM_WindowFrame(benchmark::State& state) {
    frames(state, Draw3D | DrawUi);
}
void BM_WindowFrame3DOnly(benchmark::State& state) {
    frames(state, Draw3D);
}
void BM_WindowFrameUiOnly(benchmark::State& state) {
    frames(state, DrawUi);
}
// The floors: the frame's logic and presenting an untouched buffer, or a cleared one.
void BM_WindowFrameSwapOnly(benchmark::State& state) {
    frames(state, 0);
}
void BM_WindowFrameClearOnly(benchmark::State& state) {
    frames(state, ClearOnly);
}
BENCHMARK(BM_WindowFrame)->Arg(1280)->Arg(640)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WindowFrame3DOnly)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowFrameUiOnly)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowFrameSwapOnly)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BM_WindowFrameClearOnly)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

// Headless: the same scene's frame with UI events and a touch held on a button (layout and
// hit-testing every frame), with nothing drawn.
void BM_HeadlessFrameWithPointer(benchmark::State& state) {
    World w;
    w.makeCurrent();
    buildScene(w);
    w.input().touchBegin(Vec2(70, 577));
    for (auto _ : state)
        w.runFrame(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessFrameWithPointer)->Unit(benchmark::kMicrosecond);

void BM_UiLayout200(benchmark::State& state) {
    World w;
    w.makeCurrent();
    buildScene(w);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::layout(w, Vec2(kWidth, kHeight)).size());
}
BENCHMARK(BM_UiLayout200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
