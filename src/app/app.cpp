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
#include "app/campaign.hpp"
#include "app/demo_mode.hpp"
#include "app/level_checker.hpp"
#include "app/level_start.hpp"
#include "app/list_components.hpp"
#include "app/man_page.hpp"
#include "app/monkey.hpp"
#include "app/options.hpp"
#include "app/replay_run.hpp"
#include "app/replay_telemetry.hpp"
#include "app/store_notice.hpp"
#include "app/theatre_screen.hpp"
#include "app/window_runner.hpp"
#include "frontend/game_options.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "riding/ghost.hpp"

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

// Opens the store in `dir`, one game per folder (README, "Progress"). When it cannot be written the
// game still runs on what could be read, says so on screen and keeps trying.
void openStore(World& world, const std::filesystem::path& dir) {
    auto store = std::make_shared<PrefStore>();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    PrefOpenOptions options;
    options.ownFolder = true;
    if (!store->open((dir / "prefs.sqlite").string(), options))
        log::warning("prefs: progress in " + dir.string() +
                     " is not being saved: " + describeProblem(store->health()));
    world.setPrefs(store);
    StoreNotice::install(world);
}

// A game started from the desktop has no console to read: the window's log goes to redline.log in
// the data folder, and the previous session's is kept beside it as redline.log.1.
void openLogFile(const std::filesystem::path& dir) {
    const std::filesystem::path path = dir / "redline.log";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::rename(path, dir / "redline.log.1", ec);
    if (!log::openFile(path.string())) log::warning("log: cannot write " + path.string());
}

// Level runs are recorded into the data folder's replays/ (see docs/replays.md).
// The ghost of each level's best run rides from the same folder (riding/ghost.hpp), and each
// recorded run keeps the poses a later run's ghost rides.
void startRecording(World& world, const AppOptions& o, const std::filesystem::path& dataDir) {
    const std::string replays = (dataDir / "replays").string();
    GhostRider& ghosts = GhostRider::attach(world, replays);
    if (o.record)
        replay::RunRecorder::attach(world, replays).beforeSave = [&ghosts](replay::Recording& r) {
            r.poses = ghosts.track();
        };
    if (!o.telemetry.empty() && !replay::Telemetry::attach(world, o.telemetry))
        log::error("telemetry: cannot write " + o.telemetry);
}
void stopRecording(World& world) {
    if (replay::RunRecorder* r = replay::RunRecorder::of(world)) r->finish();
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

// The store in --data-dir, else in a scratch folder of the run's own (kept by `scratch` while the run
// lasts): a test run or a soak never touches a player's progress unless told to. Returns the folder.
std::filesystem::path openRunStore(World& world, const AppOptions& o, std::unique_ptr<TempDir>& scratch) {
    if (!o.dataDir.empty()) {
        openStore(world, o.dataDir);
        return o.dataDir;
    }
    scratch = std::make_unique<TempDir>();
    openStore(world, scratch->path());
    return scratch->path();
}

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
    if (o.autoplay) {
        // The demo in the window: straight onto the chain's first level, the menu after a key.
        SceneManager& sm = SceneManager::of(world);
        if (!o.chain.empty() && !sm.setChain(o.chain)) {
            std::fprintf(stderr, "redline: no scene set \"%s\"\n", o.chain.c_str());
            world.quitRequested = true;
            return;
        }
        world.service<DemoMode>().start(world);
        return;
    }
    if (!startGame(world, o)) world.quitRequested = true;
}

int runScenario(World& world, const AppOptions& o) {
    std::unique_ptr<TempDir> scratch;
    startRecording(world, o, openRunStore(world, o, scratch));
    options::applyStored(world);
    // The main menu's idle wait starts the demo under automation too.
    (void)world.service<DemoMode>();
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
    stopRecording(world);
    world.prefs().flush();
    std::fprintf(stderr, "%s: %d expectation%s, %d failed, %d error%s\n", o.scenario.c_str(), r.expectations,
                 r.expectations == 1 ? "" : "s", r.failed, r.errors, r.errors == 1 ? "" : "s");
    return r.ok() ? 0 : 1;
}

int runHeadless(World& world, const AppOptions& o) {
    const std::filesystem::path dataDir =
        o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir);
    openStore(world, dataDir);
    options::applyStored(world);
    startRecording(world, o, dataDir);
    if (!startGame(world, o)) return 2;
    if (o.autoplay) {
        const int status = autoplay::runDemo(world, o);
        stopRecording(world);
        return status;
    }
    const int frames = o.frames.value_or(kDefaultHeadlessFrames);
    world.profileFrames = false; // no overlay headless
    for (int i = 0; i < frames && !world.quitRequested; ++i)
        world.runFrame(kFrameSeconds);
    stopRecording(world);
    world.prefs().flush();
    std::printf("redline: %d frames of \"%s\" (set %s) ran headless\n", frames,
                SceneManager::of(world).activeScene().c_str(), SceneManager::of(world).chain().c_str());
    return 0;
}

// The soak mode on a scratch store of its own (unless --data-dir is given): random input must never
// touch a player's progress.
int runMonkeyMode(World& world, const AppOptions& o) {
    std::unique_ptr<TempDir> scratch;
    openRunStore(world, o, scratch);
    MonkeyOptions m;
    m.seed = *o.monkey;
    m.minutes = o.minutes;
    m.chain = o.chain;
    m.firstScene = o.scene;
    const MonkeyReport r = runMonkey(world, m);
    world.prefs().flush();
    printMonkeyReport(r.fault ? stderr : stdout, m, r);
    return r.fault ? 1 : 0;
}

void noGame(World&, const AppOptions&) {}

bool displayAvailable(const AppOptions& o);

// `redline --replay FILE` (or `--replay-list`) with a display: the replay theatre in a window. The
// store is not opened: the theatre plays each run on the store it recorded, and the game that opens
// the theatre keeps its own store open meanwhile.
int runTheatre(const AppOptions& o) {
    log::setConsole(true, LogLevel::Warning);
    const std::filesystem::path dataDir =
        o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir);
    AppOptions w = o;
    w.screenshotDir = (dataDir / "screenshots").string();
    w.telemetryDir = (dataDir / "telemetry").string();
    w.cacheDir = (dataDir / "cache").string();
    World host;
    host.makeCurrent();
    host.setPrefs(std::make_shared<PrefStore>());
    TheatreScreen screen;
    if (o.replayList) {
        screen.openList((dataDir / "replays").string());
    } else {
        std::string error;
        if (!screen.openRun(o.replay, error)) {
            std::fprintf(stderr, "redline: %s: %s\n", o.replay.c_str(), error.c_str());
            return error.find("another build") != std::string::npos ? 3 : 2;
        }
    }
    host.makeCurrent();
    return runWindow(w, host, &noGame, &screen);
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
                 "The demo: the autopilot rides the levels of the money chain, or of the points chain "
                 "with --chain points, in turn. With a display it rides in the window, with the HUD and "
                 "sound, until a key or a click (then the main menu); with --headless (or without a "
                 "display) it prints what happens");
    cli.add_flag(
        "--campaign", o.campaign,
        "Headless: the autopilot plays the money chain's levels, or the points chain's with --chain "
        "points, in order from a fresh store, buying through the shops the cheapest bike or rider it "
        "can afford before each; prints the balance after every level and when each becomes "
        "affordable (see docs/economy.md)");
    cli.add_option("--bike", o.bike, "Autoplay: ride this bike of the chain's roster (0, 1, ...)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option(
           "--rider", o.rider,
           "Autoplay: the autopilot's rider style: smooth (the demo's) or keyboard (like a person on a "
           "keyboard; docs/levels.md)")
        ->check(CLI::IsMember({"smooth", "keyboard"}));
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync, "Window mode: do not wait for the display's refresh");
    cli.add_option("--max-fps", o.maxFps,
                   "Window mode: at most N frames a second where the display's refresh does not hold them "
                   "back (0: no cap; default: the display's refresh rate)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--fullscreen", o.fullscreen, "Window mode: full screen");
    cli.add_flag("--designer-view", o.designerView,
                 "Window mode: start with the designer view on (F4): trigger volumes, the route, the "
                 "next check point");
    cli.add_option("--video-driver", o.videoDriver,
                   "Window mode: SDL video driver (x11, wayland, offscreen...)");
    cli.add_option("--graphics", o.graphics,
                   "Window mode: graphics preset for this run: low (no shadow map, smaller 3D view), medium "
                   "or high (default: the one chosen in the options, or on the first run from the frame "
                   "time); see docs/graphics.md")
        ->check(CLI::IsMember({"low", "medium", "high"}));
    cli.add_option("--press", o.presses,
                   "Window mode with --frames: hold a key over frames, KEY@FIRST or KEY@FIRST-LAST (e.g. "
                   "p@200, up@100-300); may be given more than once");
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
    // Recorded runs (docs/replays.md).
    cli.add_option("--replay", o.replay,
                   "Replay a recorded run (a .rlr file from the data folder's replays/): in a window, the "
                   "replay theatre (pause, single frames, speeds x0.25 to x8, jumps, the bike's cameras; "
                   "docs/replays.md); with --headless --verify, compare its state every second of game "
                   "time with the recording")
        ->check(CLI::ExistingFile);
    cli.add_flag("--replay-list", o.replayList,
                 "The replay theatre on the list of saved runs in the data folder (newest first); the one "
                 "chosen plays, Escape comes back to the list");
    cli.add_flag("--verify", o.verify,
                 "With --replay: replay headless and compare; exit 0 when every second matches, 1 naming "
                 "the first second that differs, 3 for a recording of another build");
    cli.add_option("--verify-times", o.verifyTimes, "With --verify: replay this many times, each compared")
        ->check(CLI::Range(1, 100));
    cli.add_option(
        "--telemetry", o.telemetry,
        "Write the ridden bike's telemetry, one CSV row per frame (speed, RPM, gear, inputs, lean, "
        "wheel slip and contact, position), for a --replay or a --headless or --scenario run; "
        "tools/telemetry/telemetry_plot.py draws it");
    bool noRecord = false;
    cli.add_flag("--no-record", noRecord, "Do not record level runs into the data folder");
    cli.add_flag("--list-components", o.listComponents,
                 "Print every registered type and exit: name, source file, kind, base, records it holds "
                 "(tab-separated)");
    // The manual page is made from this table when the program is built; hidden from --help.
    bool printMan = false;
    cli.add_flag("--print-man", printMan, "Print the manual page (roff) and exit")->group("");
    cli.add_option("--monkey", o.monkey,
                   "Soak test headless: random valid input on every screen from this seed; exit 0 when no "
                   "fault (NaN, negative balance, unknown scene, growing memory) was found");
    cli.add_option("--minutes", o.minutes, "With --monkey: simulated minutes of play (default 1)")
        ->check(CLI::PositiveNumber);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (printMan) {
        writeManPage(cli, std::cout);
        return 0;
    }
    o.vsync = !noVsync;
    o.record = !noRecord;
    if (!o.replay.empty() || o.replayList) {
        // With a display and nothing headless asked, the run plays in the theatre; otherwise it is
        // replayed headless and compared.
        if (!o.headless && !o.verify && displayAvailable(o)) return runTheatre(o);
        if (o.replay.empty()) {
            std::fputs("redline: --replay-list opens a window: it needs a display\n", stderr);
            return 3;
        }
        log::setConsole(true, LogLevel::Warning);
        return replay::verifyFile(o.replay, o.verifyTimes, o.telemetry);
    }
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
    if (o.monkey) {
        // Errors only: the game's own warnings, thousands of them in an hour of random play, would
        // bury the report.
        log::setConsole(true, LogLevel::Error);
        world.headless = true;
        return runMonkeyMode(world, o);
    }
    if (o.campaign) {
        log::setConsole(true, LogLevel::Warning);
        world.headless = true;
        if (!o.dataDir.empty()) openStore(world, o.dataDir);
        return campaign::run(world, o);
    }
    // The demo runs in the window when there is a display, else headless (printing what happens).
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
    const std::filesystem::path dataDir =
        o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir);
    openLogFile(dataDir);
    openStore(world, dataDir);
    options::applyStored(world);
    o.screenshotDir = (dataDir / "screenshots").string();
    o.cacheDir = (dataDir / "cache").string();
    o.telemetryDir = (dataDir / "telemetry").string();
    o.dataDir = dataDir.string(); // the theatre the game opens reads its saved runs there
    startRecording(world, o, dataDir);
    // The demo (--autoplay, or the main menu after two idle minutes) joins before the first frame.
    DemoMode& demo = world.service<DemoMode>();
    const int status = runWindow(o, world, &startGameForWindow);
    stopRecording(world);
    if (const std::string d = demo.describe(world); !d.empty()) std::printf("%s\n", d.c_str());
    return status;
}

} // namespace rl::app
