#include "frontend/demo_idle.hpp"

#include "platform/core/time.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void DemoIdle::Update() {
    const InputState& in = world().input();
    const Vec2 mouse = in.mousePosition();
    const bool mouseMoved = seenMouse_ && mouse != lastMouse_;
    lastMouse_ = mouse;
    seenMouse_ = true;
    // Real time: a menu reached from a level left at a slowed time scale still waits two minutes.
    if (in.anyKeyDown() || in.pointerDown() || in.touchCount() > 0 || mouseMoved)
        idleFor = 0;
    else
        idleFor += Time::unscaledDeltaTime();
    asked = idleSeconds > 0 && idleFor >= idleSeconds;
}

static const Registrar<DemoIdle> reg("DemoIdle", [](TypeBuilder<DemoIdle>& t) {
    t.field("idleSeconds", &DemoIdle::idleSeconds);
    t.kept("idleFor", &DemoIdle::idleFor);
    t.kept("asked", &DemoIdle::asked);
});

} // namespace rl
