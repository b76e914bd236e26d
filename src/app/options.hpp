#pragma once
// What the command line asked for.
#include <cstdint>
#include <optional>
#include <string>

namespace rl::app {

struct AppOptions {
    bool headless = false;
    bool listComponents = false; // print the type registry and exit
    std::string scene;           // first scene; empty: the first scene of the chosen set
    std::string chain;           // "money", "points" or "test"; empty: the remembered choice
    std::string dataDir;         // preference store folder; empty: $XDG_DATA_HOME/redline
    std::string scenario;        // automation file to run
    std::optional<int> frames;   // run this many frames and exit
    std::string screenshot;      // write the last frame here (window mode)
    bool autoplay = false;
    bool vsync = true;
    bool fullscreen = false;
    std::string videoDriver; // SDL video driver, e.g. "x11", "wayland", "offscreen"
    int width = 1280;
    int height = 720;
    // The soak mode (app/monkey.hpp): random valid input from this seed for `minutes` of game time.
    std::optional<std::uint64_t> monkey;
    double minutes = 1;
};

} // namespace rl::app
