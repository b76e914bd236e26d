#pragma once
// The main menu's wait for a player: after `idleSeconds` of real time without a key, a click, a
// touch or the mouse moving, it asks for the demo (the autopilot riding the levels in turn; the
// program runs it and leaves it at the first key or click). Both chains' main menus carry one.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class DemoIdle : public Component {
public:
    float idleSeconds = 120; // designer field

    // Kept state.
    float idleFor = 0;  // real seconds since the player last did something here
    bool asked = false; // the wait is over: the demo should start

    void Update() override;

private:
    Vec2 lastMouse_{0, 0};
    bool seenMouse_ = false;
};

} // namespace rl
