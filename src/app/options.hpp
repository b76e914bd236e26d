#pragma once
// What the command line asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rl::app {

struct AppOptions {
    bool headless = false;
    bool listComponents = false; // print the type registry and exit
    std::string scene;           // first scene; empty: the first scene of the chosen set
    std::optional<int> level; // straight into this level of the chosen set (the level checker: check only it)
    std::string chain;        // "money", "points" or "test"; empty: the remembered choice
    std::string dataDir;      // preference store folder; empty: $XDG_DATA_HOME/redline
    std::string scenario;     // automation file to run
    std::optional<int> frames; // run this many frames and exit
    std::string screenshot;    // write the last frame here (window mode)
    std::string screenshotDir; // window: F12 writes redline-N.png here (the store's folder)
    std::string telemetryDir;  // window: F9 writes telemetry CSVs here (the store's folder)
    bool replayList = false;   // window: the theatre on the list of saved runs
    bool autoplay = false;
    bool campaign = false;    // headless: the autopilot plays the chain in order, buying what it can afford
    std::optional<int> bike;  // autoplay: the roster's bike to ride; absent: the stored choice
    std::string rider;        // autoplay: the autopilot's rider style ("smooth", "keyboard"); empty: smooth
    bool checkLevels = false; // the level checker: check every level, ride each one, exit 0 when all pass
    std::string levelFile;    // the level checker: check the levels of this scene file instead of a set's
    bool vsync = true;
    std::optional<int> maxFps; // window: frame cap where vsync does not wait (0: none); absent: the display's
    bool fullscreen = false;
    bool designerView = false; // window: start with the designer view (F4) on
    std::string videoDriver;   // SDL video driver, e.g. "x11", "wayland", "offscreen"
    std::string replay;        // a recorded run to replay
    bool verify = false;       // with --replay, headless: compare every second's state, exit 0 when all match
    int verifyTimes = 1;       // replay it this many times, each compared with the recording
    std::string telemetry;     // per-frame CSV of the ridden bike (a replay, or a headless or scenario run)
    bool record = true;        // record level runs into the data folder's replays/
    std::string
        graphics; // window: graphics preset for this run, "low", "medium" or "high"; empty: the stored one
    // Window with --frames: keys held over frame ranges, "KEY@FIRST" or "KEY@FIRST-LAST" (the doc
    // screenshots open panels and show the key hints with these).
    std::vector<std::string> presses;
    int width = 1280;
    int height = 720;
    // The soak mode (app/monkey.hpp): random valid input from this seed for `minutes` of game time.
    std::optional<std::uint64_t> monkey;
    double minutes = 1;
};

} // namespace rl::app
