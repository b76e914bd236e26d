#pragma once
// The built-in demo (`--headless --autoplay`) lives with the gameplay code; it plugs itself in here
// from its own source file, so the program's entry needs no knowledge of it:
//
//   static const bool registered = (rl::app::setAutoplayRunner(&runAutoplay), true);
//
// The runner is called with the world after the first scene was requested (it switches in on the
// first frame); it runs frames itself and returns the process exit code.
#include "app/options.hpp"

namespace rl {
class World;
}

namespace rl::app {
using AutoplayRunner = int (*)(World& world, const AppOptions& options);
void setAutoplayRunner(AutoplayRunner runner);
[[nodiscard]] AutoplayRunner autoplayRunner();
} // namespace rl::app
