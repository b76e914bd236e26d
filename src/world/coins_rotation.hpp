#pragma once
// Spins a pick-up about its own axes so it catches the eye.
#include "platform/core/component.hpp"

namespace rl {

class CoinsRotation : public Component {
public:
    void Update() override;
};

} // namespace rl
