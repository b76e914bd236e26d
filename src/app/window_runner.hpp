#pragma once
// The window mode: SDL2 window, OpenGL renderer, UI, sound and input around the same World.
#include "app/options.hpp"

namespace rl {
class World;
}

namespace rl::app {
class TheatreScreen;
// Opens the window and runs `world` until quit (or opts.frames frames). `startGame` is called once
// after the backends exist, to load the first scene. Returns the process exit code; 3 when no
// display could be opened (the message points to --headless).
// With `theatre`, the window is the replay theatre: `world` stays empty (it is drawn behind the list of
// runs), the theatre's own worlds are played and drawn, the window's input drives the theatre.
int runWindow(const AppOptions& opts, World& world, void (*startGame)(World&, const AppOptions&),
              TheatreScreen* theatre = nullptr);
} // namespace rl::app
