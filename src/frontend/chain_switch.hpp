#pragma once
// A menu button's way over to the other chain of screens: it chooses the scene set, which the game
// remembers for the next launch, and opens that set's first screen.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class ChainSwitch : public Component {
public:
    void SwitchChain(std::string set);
};

} // namespace rl
