#pragma once
// Locked level buttons show a lock: each button's second child (after its label) is visible exactly while the
// button is not interactable.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;

class LockedLook : public Component {
public:
    std::vector<Ref<Button>> buttons;
    void LateUpdate() override;
};

} // namespace rl
