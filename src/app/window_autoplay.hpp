#pragma once
// `redline --autoplay` with a display: the autopilot rides in the window, a demo to watch (and
// what the level screenshots are taken of). It rides the level the game starts on (--level N, or
// the chain's first level), as the headless demo's autopilot does, through the player's own
// controls, until the player takes over by pressing a riding key.
#include "platform/core/component.hpp"

namespace rl {
class World;
}

namespace rl::app {

struct AppOptions;

class WindowAutoplay : public Component {
public:
    // Kept state.
    bool handedOver = false; // the player has pressed a riding key: the autopilot is gone

    void Update() override;
};

// Starts the game as `startGame` would, on a level, and keeps a WindowAutoplay across its scene
// loads. False when the game could not start.
bool startWindowAutoplay(World& world, const AppOptions& o);

} // namespace rl::app
