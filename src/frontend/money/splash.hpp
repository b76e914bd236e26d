#pragma once
// The splash screen: shows for 3 seconds, then opens the main menu.
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class Splash : public Component {
public:
    void Start() override;
};

} // namespace rl
