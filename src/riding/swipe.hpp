#pragma once
// Swipe steering: a horizontal drag across the swipe area steers fully left or right through the
// "valueOfX" channel; lifting the finger that dragged (the touch's end, or pointerUp) straightens the
// bike again.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class Swipe : public Component {
public:
    void Update() override;

    // Bound to the press and release events of the swipe area.
    void pointerDown();
    void pointerUp();

    [[nodiscard]] Vec2 SwipeDelta() const { return swipeDelta; }
    [[nodiscard]] bool SwipeLeft() const { return swipeLeft; }
    [[nodiscard]] bool SwipeRight() const { return swipeRight; }
    [[nodiscard]] bool Tap() const { return tap; }

    // Working state (registered for tests).
    bool tap = false;
    bool swipeLeft = false;
    bool swipeRight = false;
    bool isDraging = false;
    Vec2 startTouch{0, 0};
    Vec2 swipeDelta{0, 0};

    // What one drag vector stores: the pixels of horizontal drag always, and a full steer only for
    // a mostly horizontal drag (|dx| > |dy|). steer is -1, +1, or 0 when nothing is stored.
    struct Steering {
        bool storesAmount = false;
        float amount = 0;
        int steer = 0;
    };
    [[nodiscard]] static Steering classify(Vec2 delta);
};

} // namespace rl
