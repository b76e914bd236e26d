#pragma once
// What the command line asked for.
#include <optional>
#include <string>
#include <vector>

namespace rl::app {

struct AppOptions {
    bool headless = false;
    bool listComponents = false; // print the type registry and exit
    std::string scene;           // first scene; empty: the first scene of the chosen set
    std::optional<int> level;    // straight into this level of the chosen set, through its normal start
    std::string chain;           // "money", "points" or "test"; empty: the remembered choice
    std::string dataDir;         // preference store folder; empty: $XDG_DATA_HOME/redline
    std::string scenario;        // automation file to run
    std::optional<int> frames;   // run this many frames and exit
    std::string screenshot;      // write the last frame here (window mode)
    bool autoplay = false;
    std::optional<int> bike; // autoplay: the roster's bike to ride; absent: the stored choice
    bool vsync = true;
    bool fullscreen = false;
    bool designerView = false;       // window: start with the designer view (F4) on
    std::string videoDriver;         // SDL video driver, e.g. "x11", "wayland", "offscreen"
    std::string graphics = "medium"; // window: graphics preset, "low", "medium" or "high"
    // Window with --frames: keys held over frame ranges, "KEY@FIRST" or "KEY@FIRST-LAST" (the doc
    // screenshots open panels and show the key hints with these).
    std::vector<std::string> presses;
    int width = 1280;
    int height = 720;
};

} // namespace rl::app
