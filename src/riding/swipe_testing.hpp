#pragma once
// A diagnostic gesture classifier: logs "Right Swipe", "Left Swipe", "Up Swipe", "Down Swipe" or
// "Tap" for each single-finger gesture. It does not steer.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class SwipeTesting : public Component {
public:
    void Start() override;
    void Update() override;

    Vec3 fp{0, 0, 0}; // first touch position
    Vec3 lp{0, 0, 0}; // last touch position
    float dragDistance = 0;

    // 15 % of the screen height, rounded down to whole pixels.
    [[nodiscard]] static float dragDistanceFor(int screenHeight);
    // The log line for a gesture from `first` to `last`.
    [[nodiscard]] static const char* classify(Vec3 first, Vec3 last, float dragDistance);
};

} // namespace rl
