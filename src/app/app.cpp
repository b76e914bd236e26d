#include "app/app.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/automation.hpp"
#include "app/autopilot_rider.hpp"
#include "app/autopilot_run.hpp"
#include "app/level_checker.hpp"
#include "app/level_start.hpp"
#include "app/list_components.hpp"
#include "app/options.hpp"
#include "app/window_runner.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl::app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kDefaultHeadlessFrames = 600; // ten seconds of game, when no --frames is given

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "redline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/redline";
    return std::filesystem::temp_directory_path() / "redline";
}

// Opens the store in `dir`; on failure the game still runs, with progress kept in memory only.
void openStore(World& world, const std::filesystem::path& dir) {
    auto store = std::make_shared<PrefStore>();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!store->open((dir / "prefs.sqlite").string()))
        log::error("prefs: cannot open a store in " + dir.string() + "; progress is kept in memory only");
    world.setPrefs(store);
}

// A scratch folder for one automation run, removed when the run ends.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "redline-run-XXXXXX").string();
        if (char* p = mkdtemp(tmpl.data())) path_ = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Chooses the scene set and asks for the first scene; it switches in on the next frame.
bool startGame(World& world, const AppOptions& o) {
    SceneManager& sm = SceneManager::of(world);
    if (!o.chain.empty() && !sm.setChain(o.chain)) {
        std::fprintf(stderr, "redline: no scene set \"%s\"\n", o.chain.c_str());
        return false;
    }
    if (o.level) {
        std::string error;
        if (startLevel(world, *o.level, error)) return true;
        std::fprintf(stderr, "redline: --level %d: %s\n", *o.level, error.c_str());
        return false;
    }
    const std::string first = o.scene.empty() ? sm.firstScene() : o.scene;
    if (first.empty()) {
        std::fprintf(stderr, "redline: the set \"%s\" has no first scene\n", sm.chain().c_str());
        return false;
    }
    if (!sm.LoadScene(first)) {
        std::fprintf(stderr, "redline: scene \"%s\" could not be loaded (see the log above)\n",
                     first.c_str());
        return false;
    }
    return true;
}

void startGameForWindow(World& world, const AppOptions& o) {
    if (!startGame(world, o)) world.quitRequested = true;
}

int runScenario(World& world, const AppOptions& o) {
    std::unique_ptr<TempDir> scratch;
    if (o.dataDir.empty()) {
        scratch = std::make_unique<TempDir>();
        openStore(world, scratch->path());
    } else {
        openStore(world, o.dataDir);
    }
    // Options given beside the file act before its first line.
    if (!o.chain.empty() && !SceneManager::of(world).setChain(o.chain)) return 2;
    if (o.level) {
        std::string error;
        if (!startLevel(world, *o.level, error)) {
            std::fprintf(stderr, "redline: --level %d: %s\n", *o.level, error.c_str());
            return 2;
        }
    }
    automation::RunResult r = automation::runFile(world, o.scenario, std::cerr);
    world.prefs().flush();
    std::fprintf(stderr, "%s: %d expectation%s, %d failed, %d error%s\n", o.scenario.c_str(), r.expectations,
                 r.expectations == 1 ? "" : "s", r.failed, r.errors, r.errors == 1 ? "" : "s");
    return r.ok() ? 0 : 1;
}

int runHeadless(World& world, const AppOptions& o) {
    openStore(world, o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir));
    if (!startGame(world, o)) return 2;
    if (o.autoplay) return autoplay::runDemo(world, o);
    const int frames = o.frames.value_or(kDefaultHeadlessFrames);
    world.profileFrames = false; // no overlay headless
    for (int i = 0; i < frames && !world.quitRequested; ++i)
        world.runFrame(kFrameSeconds);
    world.prefs().flush();
    std::printf("redline: %d frames of \"%s\" (set %s) ran headless\n", frames,
                SceneManager::of(world).activeScene().c_str(), SceneManager::of(world).chain().c_str());
    return 0;
}

bool displayAvailable(const AppOptions& o) {
    if (o.videoDriver == "offscreen" || o.videoDriver == "dummy") return true;
    auto set = [](const char* v) {
        const char* e = std::getenv(v);
        return e && *e;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int run(int argc, char** argv) {
    AppOptions o;
    CLI::App cli{"Redline: a motorbike mission game. Without options it opens a window on the first scene of "
                 "the chosen scene set."};
    cli.add_flag("--headless", o.headless,
                 "Run without a window, sound or real time: simulated 1/60 s frames");
    cli.add_option("--scene", o.scene, "First scene, by its name in the scene set (e.g. MainMenu)");
    CLI::Option* scene = cli.get_option("--scene");
    cli.add_option("--level", o.level,
                   "Straight into level N of the scene set, as choosing it on the level screen does "
                   "(money: 0..19, points: 1..10); with --scenario, before the file's first line; with "
                   "--check-levels, check only level N (without --chain, in each chain that has a level N)")
        ->excludes(scene);
    cli.add_option("--chain", o.chain, "Scene set: money, points (or test); default: the remembered choice");
    cli.add_option("--data-dir", o.dataDir,
                   "Folder of the preference store (default $XDG_DATA_HOME/redline)");
    cli.add_option("--scenario", o.scenario,
                   "Run an automation file headless; exit 0 when every expectation holds")
        ->check(CLI::ExistingFile);
    cli.add_option("--frames", o.frames,
                   "Run this many frames, then exit (headless default: 600, ten seconds)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", o.screenshot, "Window mode: write the last frame to this PNG file");
    cli.add_flag("--autoplay", o.autoplay,
                 "The demo: headless (or without a display), the autopilot rides the levels of the money "
                 "chain, or of the points chain with --chain points, and prints what happens; with a window, "
                 "it rides from the chain's first level (or --level N) on, going on to the next level after "
                 "each outcome in the money chain, from a store in memory unless --data-dir is given");
    cli.add_option("--bike", o.bike, "Autoplay: ride this bike of the chain's roster (0, 1, ...)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option(
           "--rider", o.rider,
           "Autoplay: the autopilot's rider style: smooth (the demo's) or keyboard (like a person on a "
           "keyboard; docs/levels.md)")
        ->check(CLI::IsMember({"smooth", "keyboard"}));
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync, "Window mode: do not wait for the display's refresh");
    cli.add_flag("--fullscreen", o.fullscreen, "Window mode: full screen");
    cli.add_flag("--designer-view", o.designerView,
                 "Window mode: start with the designer view on (F4): trigger volumes, the route, the "
                 "next check point");
    cli.add_option("--video-driver", o.videoDriver,
                   "Window mode: SDL video driver (x11, wayland, offscreen...)");
    cli.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(320, 7680));
    cli.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(240, 4320));
    cli.add_flag("--check-levels", o.checkLevels,
                 "The level checker (headless; --headless is implied): every level of both chains, or of "
                 "--chain C, or --level N alone, is checked as built (route, ground, check points in order, "
                 "arrows, volumes clear of solids), then ridden by the autopilot on every bike from a fresh "
                 "store. Prints a table of level x bike (time left or FAIL) and one line per failure; exit "
                 "0 when every level passes. See docs/levels.md");
    cli.add_option("--level-file", o.levelFile,
                   "With --check-levels: check the levels of this scene file instead of a set's GamePlay "
                   "(a scene with a GamePlayController or GamePlay, e.g. tests/levels/*.json); as built "
                   "only, not ridden")
        ->check(CLI::ExistingFile);
    cli.add_flag("--list-components", o.listComponents,
                 "Print every registered type and exit: name, source file, kind, base, records it holds "
                 "(tab-separated)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    o.vsync = !noVsync;
    if (o.listComponents) {
        listComponents(stdout);
        return 0;
    }
    if (!o.checkLevels && !o.levelFile.empty()) {
        std::fputs("redline: --level-file goes with --check-levels\n", stderr);
        return 2;
    }
    if (o.checkLevels) {
        // Headless whatever else was asked: the checker makes worlds of its own, one per look at a
        // level and one per ride. The game's log stays off the console so the table reads clean;
        // the checker says itself what went wrong.
        log::setConsole(false);
        return levelcheck::run(o);
    }

    World world;
    world.makeCurrent();
    // The scene manager is a frame system: it must join the world before the first frame, not from
    // inside one (a frame system added while the world walks its systems would break the walk).
    SceneManager::of(world);
    if (!o.scenario.empty()) {
        log::setConsole(true, LogLevel::Warning);
        world.headless = true;
        return runScenario(world, o);
    }
    if (o.headless || (o.autoplay && !displayAvailable(o))) {
        log::setConsole(true, LogLevel::Warning);
        world.headless = true;
        return runHeadless(world, o);
    }
    if (!displayAvailable(o)) {
        std::fputs("redline: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). Run "
                   "`redline --headless --autoplay` for the headless demo, or see --help.\n",
                   stderr);
        return 3;
    }
    log::setConsole(true, LogLevel::Warning);
    world.headless = false;
    if (o.autoplay && o.dataDir.empty()) {
        // The window demo, like the headless one, never rides over a player's progress.
        world.setPrefs(std::make_shared<PrefStore>());
    } else {
        openStore(world, o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir));
    }
    if (o.autoplay) {
        autoplay::rideEveryLevel(world, AutopilotRider::styleNamed(o.rider));
        // The demo starts riding at once: the chain's first level unless a level or scene is named.
        if (!o.level && o.scene.empty()) o.level = o.chain == "points" ? 1 : 0;
    }
    return runWindow(o, world, &startGameForWindow);
}

} // namespace rl::app
