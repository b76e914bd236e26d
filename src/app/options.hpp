#pragma once
// What the command line asked for.
#include <optional>
#include <string>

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
    bool autoplay = false;
    std::optional<int> bike;  // autoplay: the roster's bike to ride; absent: the stored choice
    std::string rider;        // autoplay: the autopilot's rider style ("smooth", "keyboard"); empty: smooth
    bool checkLevels = false; // the level checker: check every level, ride each one, exit 0 when all pass
    std::string levelFile;    // the level checker: check the levels of this scene file instead of a set's
    bool vsync = true;
    bool fullscreen = false;
    bool designerView = false; // window: start with the designer view (F4) on
    std::string videoDriver;   // SDL video driver, e.g. "x11", "wayland", "offscreen"
    int width = 1280;
    int height = 720;
};

} // namespace rl::app
