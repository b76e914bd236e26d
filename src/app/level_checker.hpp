#pragma once
// `redline --check-levels`: every level of both chains (or one chain, one level, or the levels of a
// scene file) is looked at as built and then ridden by the autopilot on every bike of the roster,
// each ride in a world of its own from a fresh store. Prints a table of level × bike (time left or
// FAIL), then one line per failure naming the level and the reason, and a summary with the wall
// time. See docs/levels.md.
namespace rl::app {
struct AppOptions;
}

namespace rl::levelcheck {

// The exit status: 0 when every level checked passed, 1 when one failed, 2 when the levels could
// not be read (an unknown set, a refused file, a level number no chain has).
[[nodiscard]] int run(const app::AppOptions& options);

} // namespace rl::levelcheck
