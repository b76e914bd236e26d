#pragma once
// Static access to the current world's clock, as components read it.
#include "platform/core/world.hpp"

namespace rl::Time {
inline const TimeState& state() {
    return World::current()->time();
}
// Inside a fixed step these read the fixed-step values.
inline float time() {
    const TimeState& s = state();
    return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
inline float deltaTime() {
    const TimeState& s = state();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
inline float unscaledDeltaTime() {
    return state().unscaledDeltaTime;
}
inline float fixedDeltaTime() {
    return state().fixedDeltaTime;
}
inline void setFixedDeltaTime(float v) {
    World::current()->time().fixedDeltaTime = v;
}
inline float timeScale() {
    return state().timeScale;
}
inline void setTimeScale(float v) {
    World::current()->setTimeScale(v);
}
inline float timeSinceLevelLoad() {
    return static_cast<float>(state().time - state().levelLoadTime);
}
inline float realtimeSinceStartup() {
    return static_cast<float>(state().realtimeSinceStartup);
}
inline int frameCount() {
    return static_cast<int>(state().frameCount);
}
} // namespace rl::Time
