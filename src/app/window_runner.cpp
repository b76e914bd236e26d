#include "app/window_runner.hpp"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "ads/orvo_settings.hpp"
#include "ads/sorel_wp8.hpp"
#include "app/demo_mode.hpp"
#include "app/designer_view.hpp"
#include "app/frame_pacing.hpp"
#include "app/replay_telemetry.hpp"
#include "app/theatre_bar.hpp"
#include "app/theatre_link.hpp"
#include "app/theatre_screen.hpp"
#include "frontend/game_options.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_tape.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/gl_lines.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/graphics.hpp"
#include "platform/render/program_cache.hpp"
#include "platform/render/scaled_view.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/sdk/ad_networks.hpp"
#include "platform/sdk/ad_overlay.hpp"
#include "platform/sdk/desktop_ad_host.hpp"
#include "platform/sdk/device.hpp"
#include "platform/ui/imgui_ui.hpp"
#include "platform/ui/screen_labels.hpp"

namespace rl::app {
namespace {

constexpr int kNoDisplay = 3;

int noDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "redline: cannot open a window: %s\n"
                 "redline: run with --headless to play without a display, or pick a video driver with "
                 "--video-driver\n",
                 why.c_str());
    log::error("window: " + why);
    return kNoDisplay;
}

// SDL falls back to an invisible offscreen driver when no display exists; choose on purpose.
std::string chooseDriver(const AppOptions& opts) {
    if (!opts.videoDriver.empty()) return opts.videoDriver;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (x && *x) return "x11";
    if (wl && *wl) return "wayland";
    return "";
}

// Seconds since the process began: the kernel's record of its start (in clock ticks since boot)
// against the boot clock now; -1 when /proc cannot tell.
double processAge() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr) return -1;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')'); // the name may hold spaces; the fields follow it
    if (p == nullptr) return -1;
    // starttime is the 22nd field; the one after ')' is the 3rd.
    for (int field = 2; field < 22 && p != nullptr; ++field)
        p = std::strchr(p + 1, ' ');
    if (p == nullptr) return -1;
    const double started = std::strtod(p + 1, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 - started;
}

void* glProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

bool isPointerEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

// An ad on screen sits above the game: a press on it goes to the ad, and while a full-screen ad is
// up no pointer reaches the game at all. Returns true when the event was the ad's.
bool adTakesPointer(World& world, const SDL_Event& e, SDL_Window* window) {
    if (!isPointerEvent(e)) return false;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const Vec2 screen{static_cast<float>(dw), static_cast<float>(dh)};
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) {
        Vec2 p{0, 0};
        if (e.type == SDL_MOUSEBUTTONDOWN && ww > 0 && wh > 0)
            p = Vec2{static_cast<float>(e.button.x) * static_cast<float>(dw) / static_cast<float>(ww),
                     static_cast<float>(e.button.y) * static_cast<float>(dh) / static_cast<float>(wh)};
        if (e.type == SDL_FINGERDOWN) p = Vec2{e.tfinger.x * screen.x, e.tfinger.y * screen.y};
        if (sdk::adOverlayClick(world, p, screen)) return true;
    }
    return sdk::adOverlayState(world).blocksInput();
}

// The full-screen ad sits above the game for the keys too: Escape or B presses its button (close a
// still ad; skip a video, or take it as watched once its countdown has run out), and so do Enter,
// Space and A. No key press reaches the game while it is up; releases do, so nothing stays held.
bool adTakesKey(World& world, const SDL_Event& e) {
    const bool key = e.type == SDL_KEYDOWN;
    if (!key && e.type != SDL_CONTROLLERBUTTONDOWN) return false;
    const sdk::AdOverlayState state = sdk::adOverlayState(world);
    if (!state.fullscreen) return false;
    if (key && e.key.repeat != 0) return true;
    bool answer = false;
    if (key) {
        const SDL_Keycode k = e.key.keysym.sym;
        answer = k == SDLK_ESCAPE || k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE;
    } else {
        const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
        answer =
            b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_BACK;
    }
    if (!answer) return true;
    if (sdk::AdNetworks* n = world.findService<sdk::AdNetworks>()) {
        if (state.fullscreen->duration <= 0)
            n->close();
        else if (state.fullscreen->remaining > 0)
            n->skip();
        else
            n->finish();
    }
    return true;
}

// Draws the world in the frame's render phase: the 3D view, the designer view's lines when it is
// on, then the UI over it.
struct WindowDrawing : IFrameSystem {
    render::GlRenderer renderer;
    ui::ImGuiUi ui;
    ui::OverlayInfo overlay;
    int width = 1280, height = 720;
    float dt = 0;
    bool designerView = false;
    render::DebugDrawing designer;
    render::GlLines lines;
    std::vector<ui::ScreenLabel> labels; // the designer view's names, placed for the UI pass
    render::ScaledView scaled;
    float resolutionScale = 1; // of the window's pixels the 3D view is drawn at
    bool showFrameRate = false;
    std::string frameRate; // "60 fps", for the counter
    // The session's first frame shows the UI over the sky's colour and leaves the 3D view to the
    // next one: on a first run the software driver compiles each program's code for the states a
    // frame draws with, and the view's programs (sky and clouds, shadow map, lit meshes) cost it
    // several times the UI's, so the menu is on screen that much sooner.
    bool backgroundOnly = false;
    void render(World& world) override {
        using Clock = std::chrono::steady_clock;
        auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        const auto t0 = Clock::now();
        int w = width, h = height;
        if (backgroundOnly) {
            renderer.drawBackground(world, width, height);
        } else {
            const bool lowered = scaled.begin(width, height, resolutionScale, w, h);
            renderer.draw(world, w, h);
            if (lowered) scaled.finish();
        }
        labels.clear();
        if (designerView) drawDesignerView(world);
        const auto t1 = Clock::now();
        overlay.meshes = renderer.stats().meshesDrawn;
        overlay.particles = renderer.stats().particlesDrawn;
        ui.draw(world, width, height, dt, overlay);
        overlay.sceneMs = ms(t1 - t0);
        overlay.uiMs = ms(Clock::now() - t1);
    }
    void drawDesignerView(const World& world) {
        app::buildDesignerView(world, designer);
        lines.draw(designer, renderer.viewProjection(), width, height);
        app::placeLabels(designer, renderer.viewProjection(),
                         Vec2{static_cast<float>(width), static_cast<float>(height)}, labels);
    }
};

// A key held over a range of frames (--press KEY@FIRST[-LAST]).
struct KeyPress {
    std::string key;
    int first = 0, last = 0;
};

std::vector<KeyPress> parsePresses(const std::vector<std::string>& specs) {
    std::vector<KeyPress> out;
    for (const std::string& s : specs) {
        const std::size_t at = s.rfind('@');
        if (at == std::string::npos || at == 0) {
            log::warning("window: --press " + s + ": not KEY@FRAME");
            continue;
        }
        KeyPress p{s.substr(0, at)};
        const std::string range = s.substr(at + 1);
        const std::size_t dash = range.find('-');
        p.first = std::atoi(range.substr(0, dash).c_str());
        p.last = dash == std::string::npos ? p.first : std::atoi(range.substr(dash + 1).c_str());
        out.push_back(p);
    }
    return out;
}

void pressKeys(InputState& input, const std::vector<KeyPress>& presses, int frame) {
    for (const KeyPress& p : presses) {
        if (frame == p.first) input.setKey(p.key, true);
        if (frame == p.last + 1) input.setKey(p.key, false);
    }
}

bool isKeyDown(const SDL_Event& e, SDL_Keycode key) {
    return e.type == SDL_KEYDOWN && e.key.keysym.sym == key && e.key.repeat == 0;
}

// F12: the frame as it is drawn, as the next free redline-N.png in `dir`.
void takeScreenshot(const std::string& dir, int width, int height) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (int n = 1; n < 100000; ++n) {
        const std::filesystem::path path =
            std::filesystem::path(dir) / ("redline-" + std::to_string(n) + ".png");
        if (std::filesystem::exists(path, ec)) continue;
        std::string error;
        if (render::writeScreenshot(path.string(), width, height, error))
            log::info("window: screenshot " + path.string());
        else
            log::warning("window: screenshot failed: " + error);
        return;
    }
}

// The preset the window draws with, and what chose it: --graphics holds for its run; else the
// stored one (the player's, or the first run's probe's), else the probe is choosing.
struct PresetState {
    bool given = false;
    std::string drawn;
    std::optional<options::PresetProbe> probe;
};

void drawWith(WindowDrawing& drawing, PresetState& p, const std::string& preset) {
    drawing.renderer.setPreset(render::parseGraphicsPreset(preset).value_or(render::GraphicsPreset::Medium));
    p.drawn = preset;
}

// The first run's probe, a frame at a time: the preset it asks for is drawn with from the next
// frame, and its choice is stored. A preset the player picks meanwhile ends it (and is followed).
void followProbe(World& world, WindowDrawing& drawing, PresetState& p, double workMs) {
    if (!p.probe) return;
    if (world.prefs().hasKey(options::kPreset)) {
        p.probe.reset();
        return;
    }
    if (!p.probe->addFrame(workMs)) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", p.probe->medianMs());
    if (!p.probe->done()) {
        log::info("graphics: frames of " + std::string(ms) + " ms on the " + p.drawn + " preset; trying " +
                  p.probe->preset());
        drawWith(drawing, p, p.probe->preset());
        return;
    }
    world.prefs().setString(options::kPreset, p.probe->preset());
    log::info("graphics: chose the " + std::string(p.probe->preset()) + " preset (frames of " + ms + " ms)");
    p.probe.reset();
}

// The graphics options as the options panel changes them, applied from the next frame: the preset
// (unless --graphics), full screen, vsync (unless --no-vsync), the resolution scale and the frame
// rate counter.
void followGraphics(World& world, SDL_Window* window, const AppOptions& opts, options::Graphics& shown,
                    WindowDrawing& drawing, PresetState& preset) {
    const options::Graphics g = options::graphics(world.prefs());
    if (!preset.given && !preset.probe && world.prefs().hasKey(options::kPreset) &&
        g.preset != preset.drawn) {
        log::info("graphics: the " + g.preset + " preset");
        drawWith(drawing, preset, g.preset);
    }
    if (g.fullscreen != shown.fullscreen)
        SDL_SetWindowFullscreen(window, g.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (g.vsync != shown.vsync && opts.vsync)
        if (SDL_GL_SetSwapInterval(g.vsync ? 1 : 0) != 0 && g.vsync)
            log::warning("window: vsync not available");
    drawing.resolutionScale = g.resolutionScale;
    drawing.showFrameRate = g.showFrameRate;
    shown = g;
}

// Says when each scene's first frame reached the screen, the program's start-up measured by it
// (bench/first_screen.sh reads the line): the monotonic clock's reading, and the time since the
// process began as the kernel counts it (to its 10 ms tick).
void noteFirstFrame(World& world, std::string& shownScene) {
    const std::string& scene = SceneManager::of(world).activeScene();
    if (scene.empty() || scene == shownScene) return;
    shownScene = scene;
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char line[160];
    std::snprintf(line, sizeof line,
                  "window: first frame of \"%s\" on screen at %.4f s, %.0f ms after launch", scene.c_str(),
                  now, 1000.0 * processAge());
    log::info(line);
}

// The same for the first frame that drew the 3D view as well (the one after the first, see
// WindowDrawing::backgroundOnly).
void noteFirstView(World& world) {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char line[160];
    std::snprintf(line, sizeof line, "window: 3D view of \"%s\" on screen at %.4f s, %.0f ms after launch",
                  SceneManager::of(world).activeScene().c_str(), now, 1000.0 * processAge());
    log::info(line);
}

// F9: the ridden bike's telemetry, one CSV row per frame, into the data folder's telemetry/ (in
// the game: the world's frames; in the theatre: the frames it plays).
class TelemetryKey {
public:
    explicit TelemetryKey(std::string folder) : folder_(std::move(folder)) {}
    [[nodiscard]] bool writing() const { return csv_ != nullptr; }
    // Starts or stops; `name` says what is written ("run", "replay").
    void toggle(World* world, replay::Theatre* theatre, const std::string& name) {
        if (csv_) {
            stop();
            return;
        }
        if (folder_.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        start((std::filesystem::path(folder_) / (name + "-" + stamp + ".csv")).string(), world, theatre);
    }
    // Starts writing `path` (--telemetry beside --replay: from the theatre's first frame).
    void start(std::string path, World* world, replay::Theatre* theatre) {
        auto csv = std::make_unique<replay::Telemetry>();
        if (!csv->open(path)) {
            note_ = "telemetry: cannot write " + path;
            noteFrames_ = 240;
            log::warning(note_);
            return;
        }
        csv_ = std::move(csv);
        path_ = std::move(path);
        log::info("telemetry: writing " + path_);
        note_ = "TELEMETRY  writing " + path_ + "   (F9 stops)";
        noteFrames_ = -1;
        if (theatre) {
            attachTo(*theatre);
        } else if (world) {
            world_ = world;
            world->addSystem(csv_.get());
        }
    }
    // The theatre's frames are written from now on (a theatre opened while writing).
    void attachTo(replay::Theatre& theatre) {
        theatre_ = &theatre;
        if (csv_) theatre.eachFrame = [csv = csv_.get()](World& w) { csv->row(w); };
    }
    void detach(replay::Theatre& theatre) {
        theatre.eachFrame = nullptr;
        if (theatre_ == &theatre) theatre_ = nullptr;
    }
    void stop() {
        if (!csv_) return;
        if (world_) world_->removeSystem(csv_.get());
        if (theatre_) theatre_->eachFrame = nullptr;
        world_ = nullptr;
        theatre_ = nullptr;
        csv_.reset();
        log::info("telemetry: written " + path_);
        note_ = "telemetry saved: " + path_;
        noteFrames_ = 240;
    }
    // The on-screen note this frame (empty: none).
    const std::string& note() {
        if (noteFrames_ == 0) note_.clear();
        if (noteFrames_ > 0) --noteFrames_;
        return note_;
    }

private:
    std::string folder_;
    std::unique_ptr<replay::Telemetry> csv_;
    std::string path_;
    World* world_ = nullptr;
    replay::Theatre* theatre_ = nullptr;
    std::string note_;
    int noteFrames_ = 0;
};

// The game asked for the theatre ("WATCH" on a completion panel, the options panel's saved runs):
// it opens as a program of its own, in its own window, with a world of its own, so nothing of the
// game's session leaks into the replay and nothing of the replay into the session. The game's
// window hides until the theatre is left.
void openTheatreProgram(const AppOptions& opts, const TheatreRequest& request, SDL_Window* window,
                        World& world) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        log::warning("theatre: cannot find the program to start");
        return;
    }
    self[n] = 0;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    std::vector<std::string> args = {self};
    if (request.list) {
        args.insert(args.end(), {"--replay-list"});
    } else {
        args.insert(args.end(), {"--replay", request.file});
    }
    args.insert(args.end(), {"--data-dir", opts.dataDir, "--width", std::to_string(std::max(ww, 320)),
                             "--height", std::to_string(std::max(wh, 240))});
    // A preset chosen for this run goes with it; without one, the theatre reads the stored one, as
    // the game did (an empty --graphics would be refused, and the theatre would never open).
    if (!opts.graphics.empty()) args.insert(args.end(), {"--graphics", opts.graphics});
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) args.emplace_back("--fullscreen");
    if (!opts.videoDriver.empty()) args.insert(args.end(), {"--video-driver", opts.videoDriver});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
        log::warning("theatre: could not be started");
        return;
    }
    log::info("theatre: opened" + (request.list ? std::string(" on the saved runs") : " on " + request.file));
    SDL_HideWindow(window);
    // The theatre plays the run's own sound: the game's music and loops hold until it is left.
    audio::AudioSystem& sound = world.service<audio::AudioSystem>();
    sound.setPaused(true);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        } // the game's window is hidden: nothing of this reaches the game
        SDL_Delay(30);
    }
    sound.setPaused(false);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~SdlSession() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

} // namespace

int runWindow(const AppOptions& opts, World& world, void (*startGame)(World&, const AppOptions&),
              TheatreScreen* theatre) {
    const std::string driver = chooseDriver(opts);
    if (driver.empty()) return noDisplay("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // The fonts are made while the display and the GL context open.
    ui::ImGuiUi::prepareFonts();
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return noDisplay("video driver \"" + driver + "\" failed: " + SDL_GetError());
    SdlSession sdl;
    log::info("window: video driver " + driver);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::warning(std::string("window: no game controllers: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The graphics options; --fullscreen and --no-vsync hold for this run whatever they say.
    options::Graphics shown = options::graphics(world.prefs());
    const bool fullscreen = opts.fullscreen || shown.fullscreen;
    const bool vsync = opts.vsync && shown.vsync;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl.window =
        SDL_CreateWindow("Redline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         opts.width > 0 ? opts.width : 1280, opts.height > 0 ? opts.height : 720, flags);
    if (!sdl.window) return noDisplay(std::string("SDL_CreateWindow: ") + SDL_GetError());
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (!sdl.context) return noDisplay(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(sdl.window, sdl.context);
    if (SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync) log::warning("window: vsync not available");

    // Linked programs are kept in the data folder's cache, where the driver hands them out.
    render::programcache::setFolder(opts.cacheDir.empty() ? std::string() : opts.cacheDir + "/programs");
    WindowDrawing drawing;
    std::string error;
    // A run of a fixed number of frames keeps the medium preset, so tests and screenshots repeat;
    // REDLINE_GRAPHICS_PROBE=1 lets such a run probe (the probe's own test).
    const char* probeAsked = std::getenv("REDLINE_GRAPHICS_PROBE");
    const bool keepsTime = !opts.frames.has_value() || (probeAsked != nullptr && *probeAsked == '1');
    PresetState preset;
    preset.given = !opts.graphics.empty();
    if (options::shouldProbePreset(world.prefs(), preset.given, !keepsTime)) preset.probe.emplace();
    drawWith(drawing, preset,
             preset.given ? opts.graphics
                          : (preset.probe ? std::string(preset.probe->preset()) : shown.preset));
    log::info("graphics: the " + preset.drawn + " preset" +
              (preset.given                             ? " (--graphics)"
               : preset.probe                           ? " (measuring)"
               : world.prefs().hasKey(options::kPreset) ? " (stored)"
                                                        : ""));
    if (!drawing.renderer.init(&glProc, error)) return noDisplay(error);
    if (!drawing.ui.init([&](const Texture* t) { return drawing.renderer.textureName(t); }, error))
        return noDisplay(error);
    drawing.overlay.renderer = drawing.renderer.rendererName();
    // REDLINE_DEBUG_OVERLAY=1 starts with the overlay shown (screenshots of it, slow machines).
    if (const char* o = std::getenv("REDLINE_DEBUG_OVERLAY"); o && *o && *o != '0')
        drawing.overlay.visible = true;
    log::info("window: OpenGL renderer " + drawing.overlay.renderer);
    drawing.designerView = opts.designerView;

    // In the theatre the window's input is the watcher's: the recorded inputs drive the replayed world.
    InputState watcher;
    input::SdlInput sdlInput(theatre ? watcher : world.input());
    world.headless = false;
    world.makeCurrent();
    if (!theatre) world.addSystem(&drawing);
    TelemetryKey telemetry(opts.telemetryDir);
    std::string note;
    if (theatre) {
        theatre->theatreOpened = [&telemetry](replay::Theatre& t) { telemetry.attachTo(t); };
        theatre->theatreClosed = [&telemetry, theatre] {
            if (theatre->theatre()) telemetry.detach(*theatre->theatre());
        };
        if (replay::Theatre* t = theatre->theatre()) {
            if (!opts.telemetry.empty()) telemetry.start(opts.telemetry, nullptr, t);
            telemetry.attachTo(*t);
        }
    }
    const DemoMode* demo = world.findService<DemoMode>();
    drawing.ui.drawOver = [&world, &drawing, demo, theatre, &note](void* drawList) {
        if (theatre) {
            theatre->drawOver(drawList, drawing.width, drawing.height, note);
            return;
        }
        ui::drawScreenLabels(drawList, drawing.labels);
        if (!note.empty()) drawTheatreNote(drawList, note, drawing.width, 84.0f);
        if (drawing.showFrameRate && !drawing.overlay.visible)
            ui::drawScreenLabels(drawList, {{Vec2{44.0f, 24.0f}, drawing.frameRate, Color{1, 1, 1, 0.9f}}});
        // The demo says what it is and how to leave it.
        if (demo != nullptr && demo->running())
            ui::drawScreenLabels(drawList, {{Vec2{static_cast<float>(drawing.width) * 0.5f,
                                                  static_cast<float>(drawing.height) - 12.0f},
                                             "DEMO  -  press any key to play", Color{1, 0.85f, 0.3f, 1}}});
        sdk::drawAdOverlay(static_cast<ImDrawList*>(drawList), sdk::adOverlayState(world),
                           Vec2{static_cast<float>(drawing.width), static_cast<float>(drawing.height)});
    };
    if (theatre) {
        // The runs' worlds come and go (a run chosen, a jump back): the output goes with them.
        std::unique_ptr<AudioDevice> out = audio::openOutput();
        if (!out) log::info("window: playing without sound");
        theatre->giveSound(std::move(out));
    } else if (!audio::enableDevice(world)) {
        log::info("window: playing without sound");
    }
    // This runner is the host application of the ad bridge: it serves the bridge's requests with
    // the simulated networks' overlays, for the first network's publisher.
    sdk::installDesktopAdHost(world);
    SorelWP8::pubID = OrvoSettings::getSOREL_PROJECT_ID_ANDROID();
    startGame(world, opts);
    bool screenSaverOff = false;
    std::string shownScene; // whose first frame was noted last

    // With a frame count (tests, screenshots) every frame is exactly 1/60 s, so runs repeat.
    const bool fixedFrames = opts.frames.has_value();
    // Runs of a fixed number of frames draw every frame whole, so what they show repeats;
    // REDLINE_UI_FIRST=1 lets such a run start as a timed one does (the first frame's own test).
    const char* uiFirst = std::getenv("REDLINE_UI_FIRST");
    drawing.backgroundOnly = (!fixedFrames || (uiFirst != nullptr && *uiFirst == '1')) && !theatre;
    bool viewNoted = !drawing.backgroundOnly;
    const std::vector<KeyPress> presses = parsePresses(opts.presses);
    const int frameLimit = fixedFrames ? std::max(1, *opts.frames) : 0;
    // With a frame count, as fast as it goes unless a cap was asked for.
    FramePacer pacer(fixedFrames && !opts.maxFps ? std::optional<int>(0) : opts.maxFps,
                     displayRefresh(sdl.window));
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double dtAverage = 0;
    int exitCode = 0;
    for (int frame = 0; !world.quitRequested; ++frame) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // F4: the designer view; the key still reaches the game like any other.
            if (isKeyDown(e, SDLK_F4)) drawing.designerView = !drawing.designerView;
            if (isKeyDown(e, SDLK_F9))
                telemetry.toggle(theatre ? nullptr : &world, theatre ? theatre->theatre() : nullptr,
                                 theatre ? "replay" : "run");
            if (!adTakesPointer(world, e, sdl.window) && !adTakesKey(world, e)) sdlInput.handle(&e);
        }
        if (sdlInput.quit) break;
        if (sdlInput.fullscreenToggled) {
            // F11 is the full screen option too: the options panel shows what it did.
            sdlInput.fullscreenToggled = false;
            const bool isFull = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(sdl.window, isFull ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            world.prefs().setInt(options::kFullscreen, isFull ? 0 : 1);
            shown.fullscreen = !isFull;
        }
        followGraphics(world, sdl.window, opts, shown, drawing, preset);
        if (sdlInput.overlayToggled) {
            sdlInput.overlayToggled = false;
            drawing.overlay.visible = !drawing.overlay.visible;
        }
        // The game asks the screen to stay awake while it plays.
        if (sdk::Device* device = sdk::Device::current()) {
            device->pollOpeners(); // a link no browser could open is told on screen
            const bool awake = device->sleepTimeout() == sdk::Device::kNeverSleep;
            if (awake != screenSaverOff) {
                screenSaverOff = awake;
                if (awake)
                    SDL_DisableScreenSaver();
                else
                    SDL_EnableScreenSaver();
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double realDt = static_cast<double>(now - last) / freq;
        last = now;
        double dt = fixedFrames ? 1.0 / 60.0 : realDt;
        // Frame time averaged over about 20 frames; fps from that average, so it reads steadily.
        dtAverage = dtAverage == 0 ? realDt : dtAverage * 0.95 + realDt * 0.05;
        drawing.overlay.frameMs = dtAverage * 1000.0;
        drawing.overlay.fps = dtAverage > 0 ? 1.0 / dtAverage : 0;
        drawing.frameRate = std::to_string(static_cast<int>(drawing.overlay.fps + 0.5)) + " fps";

        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        SDL_GL_GetDrawableSize(sdl.window, &dw, &dh);
        sdlInput.update(dw, dh, ww, wh, static_cast<float>(dt));
        drawing.width = dw;
        drawing.height = dh;
        drawing.dt = static_cast<float>(dt);
        if (fixedFrames) pressKeys(theatre ? watcher : world.input(), presses, frame);
        note = telemetry.note();
        if (theatre) {
            if (!theatre->frame(watcher, dt, dw, dh)) break;
            // The theatre's world (or, over its list, the empty one) is drawn as the frame's render.
            World& drawn = theatre->world() ? *theatre->world() : world;
            drawn.makeCurrent();
            drawing.render(drawn);
            watcher.endFrame();
        } else {
            world.runFrame(dt);
            if (TheatreRequest* asked = TheatreRequest::of(world); asked && asked->pending()) {
                const TheatreRequest request = asked->take();
                telemetry.stop();
                openTheatreProgram(opts, request, sdl.window, world);
                world.input().swallow();
                last = SDL_GetPerformanceCounter();
            }
        }

        const bool lastFrame = fixedFrames && frame + 1 >= frameLimit;
        if (lastFrame && !opts.screenshot.empty()) {
            if (render::writeScreenshot(opts.screenshot, dw, dh, error)) {
                log::info("window: screenshot " + opts.screenshot);
            } else {
                std::fprintf(stderr, "redline: screenshot failed: %s\n", error.c_str());
                exitCode = 1;
            }
        }
        if (sdlInput.screenshotAsked) {
            sdlInput.screenshotAsked = false;
            takeScreenshot(opts.screenshotDir, dw, dh);
        }
        const Uint64 swapStart = SDL_GetPerformanceCounter();
        SDL_GL_SwapWindow(sdl.window);
        const Uint64 swapEnd = SDL_GetPerformanceCounter();
        if (!theatre) noteFirstFrame(world, shownScene);
        if (!viewNoted && !drawing.backgroundOnly) {
            noteFirstView(world);
            viewNoted = true;
        }
        drawing.backgroundOnly = false;
        drawing.overlay.swapMs = static_cast<double>(swapEnd - swapStart) * 1000.0 / freq;
        followProbe(world, drawing, preset, static_cast<double>(swapEnd - frameStart) * 1000.0 / freq);
        if (lastFrame) break;
        pacer.endFrame(theatre && theatre->world() ? *theatre->world() : world);
    }
    telemetry.stop();
    if (theatre) {
        theatre->theatreOpened = nullptr;
        theatre->theatreClosed = nullptr;
    }
    if (!theatre) world.removeSystem(&drawing);
    const render::programcache::Counts& programs = render::programcache::counts();
    log::info("renderer: program cache: " + std::to_string(programs.loaded) + " taken, " +
              std::to_string(programs.stored) + " stored, " + std::to_string(programs.refused) + " refused");
    return exitCode;
}

} // namespace rl::app
