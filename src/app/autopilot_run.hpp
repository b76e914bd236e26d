#pragma once
// Riding money-chain levels with the autopilot, for the headless demo, the end-to-end checks and
// the level benchmark.
#include <string>
#include <vector>

namespace rl {
class World;
class Autopilot;
struct RiderStyle;
} // namespace rl

namespace rl::app {
struct AppOptions;
}

namespace rl::autoplay {

// Adds an autopilot to the active scene (a fresh object of that scene), riding in `style` (the
// demo's smooth style when null).
Autopilot* attach(World& world, bool acceptMissions = false, const RiderStyle* style = nullptr);

struct LevelRun {
    int level = 0;
    bool loaded = false; // the level scene and its controller were there
    bool complete = false;
    bool failed = false;
    float timeLeft = 0; // the level timer when the outcome was decided
    int coins = 0;      // "totalMoney" afterwards
    double simulatedSeconds = 0;
    long frames = 0;
};

// Loads "GamePlay" for `level` (stored under "selectLeveNo", as the level selection does), lets
// the autopilot ride it until the outcome is decided or `maxSeconds` of game time have passed, and
// runs one more simulated second so the outcome's effects settle.
LevelRun rideLevel(World& world, int level, double maxSeconds = 600, const RiderStyle* style = nullptr);

// The text of one result line: "level 0: complete, time left 41.2 s, coins 550".
std::string describe(const LevelRun& r);

// `redline --autoplay` with a window: from now on every "GamePlay" scene that loads gets an
// autopilot of its chain riding in `style` (smooth when null), so the window shows the demo.
void rideEveryLevel(World& world, const RiderStyle* style);

// `redline --headless --autoplay`: called with the world after the first scene was requested (it
// switches in on the first frame); rides every built level of the chain (money unless `--chain points`)
// in order, printing a line for each, and
// returns the process exit code.
int runDemo(World& world, const app::AppOptions& options);

} // namespace rl::autoplay
