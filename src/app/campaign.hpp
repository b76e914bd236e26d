#pragma once
// `redline --headless --campaign [--chain C]`: a player's way through a chain, played by the
// autopilot to see whether the economy works. Before each level it opens the chain's shops and buys,
// through the shops' own operations, the cheapest bike or rider it can afford, as often as it can;
// it rides the best bike it owns; after each level it prints what the level paid and the balance,
// and when a bike or rider it does not own has become affordable. The money chain is the default,
// as for the demo; the chain's levels are played in order, each once, from a fresh store of its own
// (unless --data-dir names one). Exit status 0 when every level was finished.
#include <string>
#include <vector>

namespace rl {
class World;
}

namespace rl::app {
struct AppOptions;
}

namespace rl::campaign {

// One thing a shop sells.
struct Item {
    std::string shop; // "bike" or "rider"
    int index = 0;    // its number in its shop (1 up; 0 is free)
    int price = 0;
    std::string name;
    bool owned = false;
    int affordableAfter = -1; // the level after which the balance first reached the price; -1 not yet
    int boughtBefore = -1;    // the level it was bought before; -1 not bought
};

// The item to buy next: the cheapest one not owned (bikes before riders at the same price, then by
// number); null when everything is owned.
[[nodiscard]] const Item* nextToBuy(const std::vector<Item>& items);

// Runs the campaign on `world` (headless, a scene set chosen by the options) and returns the exit
// status.
int run(World& world, const app::AppOptions& options);

} // namespace rl::campaign
