#pragma once
// A diagnostic: logs "Tap" in every frame in which its swipe area saw a touch begin.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Swipe;

class SwipeText : public Component {
public:
    void Update() override;

    Ref<Swipe> swipeControls;
    Ref<GameObject> player;        // not read
    Vec3 desiredPosition{0, 0, 0}; // not read
};

} // namespace rl
