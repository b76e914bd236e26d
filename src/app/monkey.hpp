#pragma once
// The soak mode: `redline --headless --monkey SEED --minutes M [--chain C]`. A monkey plays the chain
// with random but valid input, the same from the same seed: it clicks the buttons on screen (with
// the pointer, where a finger would), holds and taps keys, moves the axes, touches and swipes, tilts
// the device, turns the network off and on, and finishes, skips or closes the ads that come up;
// when the game quits it starts it again, and when a screen keeps it too long it starts over.
//
// After every frame it checks the game: no number in any component (every registered field, every
// transform) is NaN or infinite, the balances (coins, points, earned coins) are not negative, the
// active scene is one of the chain's scenes, and the process's memory and the number of objects stay
// flat (measured every 10 s; each screen's first minute sets what it may hold). The first fault ends the run
// with exit status 1 and a line naming the seed, the frame and the scene; a clean run prints what it did and
// exits 0.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace rl {
class World;
}

namespace rl::app {

struct MonkeyOptions {
    std::uint64_t seed = 1;
    double minutes = 1;     // simulated minutes of play, at 60 frames a second
    std::string chain;      // the scene set; empty: the remembered one
    std::string firstScene; // where a (re)start goes; empty: the set's first scene
};

struct MonkeyReport {
    std::uint64_t frames = 0;
    int screens = 0; // different scenes visited
    std::string screenList;
    double rssStartMb = 0;
    double rssEndMb = 0;
    double rssPeakMb = 0;
    std::size_t objectsPeak = 0;
    int clicks = 0, keys = 0, axes = 0, touches = 0, tilts = 0, networkFlips = 0, adActions = 0;
    int restarts = 0;
    std::optional<std::string> fault; // "frame N, scene S: what"
};

// Plays the world (with its store already open) for the given time. The world must be headless.
MonkeyReport runMonkey(World& world, const MonkeyOptions& options);
// The report as the program prints it.
void printMonkeyReport(std::FILE* out, const MonkeyOptions& options, const MonkeyReport& report);

} // namespace rl::app
