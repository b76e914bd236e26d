#pragma once
// Tilt steering: the phone's left/right tilt steers fully left or right through "valueOfX", with a
// dead zone around level in which the bike runs straight. Runs after every frame update, so while
// it is active it overrides any other steering producer.
#include "platform/core/component.hpp"

namespace rl {

class tiltControl : public Component {
public:
    void LateUpdate() override;

    // The steering value the frame ends with for a tilt x: +1 from 0.1 up, -1 from -0.1 down,
    // 0 in between (the comparison is made in double precision).
    [[nodiscard]] static float steeringFor(float x);
};

} // namespace rl
