#pragma once
// A showroom turntable: spins its object about its own vertical axis by half a degree each frame,
// against the clock as seen from above.
#include "platform/core/component.hpp"

namespace rl {

class ModelBikesRotation : public Component {
public:
    void Update() override;
};

} // namespace rl
