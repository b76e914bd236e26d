#pragma once
// A showroom turntable: spins its object about its own vertical axis by one degree each frame.
#include "platform/core/component.hpp"

namespace rl {

class modelRotation : public Component {
public:
    void Update() override;
};

} // namespace rl
