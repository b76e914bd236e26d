/*
 * Gives menu buttons small methods to bind: PanelSwitch sets the active state of the object it
 * sits on, and MenuQuit passes the request to screen::quit with its world.
 */
#include "frontend/panel_switch.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void PanelSwitch::Show() {
    gameObject().SetActive(true);
}

void PanelSwitch::Hide() {
    gameObject().SetActive(false);
}

void MenuQuit::Quit() {
    screen::quit(world());
}

static const Registrar<PanelSwitch> regSwitch("PanelSwitch", [](TypeBuilder<PanelSwitch>& t) {
    // Show has to be callable while the panel's own object is inactive.
    t.method("Show", &PanelSwitch::Show);
    t.method("Hide", &PanelSwitch::Hide);
});
static const Registrar<MenuQuit> regQuit("MenuQuit",
                                         [](TypeBuilder<MenuQuit>& t) { t.method("Quit", &MenuQuit::Quit); });

} // namespace rl
