#pragma once
// Buttons that open and close a panel, and the one that ends the game: for menus whose own
// controller has no choice for them (the points chain's main menu, its exit confirmation).
#include "platform/core/component.hpp"

namespace rl {

// On the panel itself: Show() and Hide() are what its buttons bind.
class PanelSwitch : public Component {
public:
    void Show();
    void Hide();
};

class MenuQuit : public Component {
public:
    void Quit(); // the game asks to end, as a confirmed exit does
};

} // namespace rl
