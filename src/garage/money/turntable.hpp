#pragma once
// Turns a shop's display slowly about the vertical axis.
#include "platform/core/component.hpp"

namespace rl {

class Turntable : public Component {
public:
    float degreesPerSecond = 20;
    void Update() override;
};

} // namespace rl
