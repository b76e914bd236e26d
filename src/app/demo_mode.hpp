#pragma once
// The demo as a player sees it: the autopilot rides the chain's levels in turn, in the running game
// (the window's HUD and sound, or headless under automation), frame by frame, until a key, a click
// or a touch; then the chain's main menu again. `redline --autoplay` with a display starts it at
// once; the main menu (DemoIdle) asks for it after two idle minutes.
//
// The demo never rides over the player's progress: it plays on a store of its own in memory, with
// the player's sound switches, options and chosen bike copied in, and puts the player's store back
// when it ends.
#include <memory>
#include <string>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace rl {
class GameObject;
class PrefStore;
} // namespace rl

namespace rl::app {

class DemoMode : public IFrameSystem {
public:
    explicit DemoMode(World& world); // world.service<DemoMode>(): joins the world's systems
    DemoMode(const DemoMode&) = delete;
    DemoMode& operator=(const DemoMode&) = delete;

    // Starts riding the current chain's first level (the money chain unless the points chain is
    // chosen). Nothing happens when it runs already.
    void start(World& world);
    // Back to the chain's main menu, on the player's store.
    void stop(World& world);
    [[nodiscard]] bool running() const { return running_; }

    // Seconds the demo waits on an outcome before the next level, and rides a level at most.
    float settleSeconds = 4;
    float levelSeconds = 300;

    void frameStart(World& world) override; // leaves at the player's input; starts when asked
    void afterUpdate(World& world) override;

    // "demo: level 2 of the money chain, riding, the bike 84 m from its start"; empty when the
    // demo never ran.
    [[nodiscard]] std::string describe(World& world) const;

private:
    enum class Phase { Loading, Riding, Settling };
    void loadLevel(World& world);
    [[nodiscard]] GameObject* bike(World& world) const;
    [[nodiscard]] bool decided(World& world) const;

    bool running_ = false;
    bool ran_ = false;
    bool points_ = false;
    int level_ = 0;
    int levels_ = 1;
    Phase phase_ = Phase::Loading;
    double phaseStart_ = 0; // real seconds since startup
    Vec3 start_{0, 0, 0};
    std::shared_ptr<PrefStore> player_;
};

} // namespace rl::app
