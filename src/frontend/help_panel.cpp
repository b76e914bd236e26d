/*
 * Shows help for one of three input devices, with the riding text built from the current bindings.
 * Opening and switching tabs both end in ShowPage, which fills the two texts and colours the tabs,
 * so these always agree with the page number. Open also takes the ad banner down and Close puts it
 * back, sharing one kept flag between them.
 */
#include "frontend/help_panel.hpp"

#include <algorithm>

#include "frontend/panel_banner.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {
namespace {

// An action's keys of one kind, as the player reads them: "↑ or W"; "(none)" when it has none.
std::string keysOf(const InputBindings& b, RideAction a, bool pad) {
    // Slots holding the other kind of key are skipped, so an action bound to one keyboard key and
    // one pad button shows just one of them on each page. The separator goes in only once
    // something has been written.
    std::string out;
    for (int s = 0; s < kBindingSlots; ++s) {
        const std::string& k = b.key(a, s);
        if (k.empty() || InputBindings::isPadKey(k) != pad) continue;
        out += (out.empty() ? "" : " or ") + InputBindings::displayName(k);
    }
    return out.empty() ? "(none: see OPTIONS)" : out;
}

} // namespace

// The pointer page is fixed text and ignores the bindings; the other two list every riding action,
// one per line, in enum order.
std::string HelpPanel::ridingText(Device d, const InputBindings& b) {
    if (d == Device::Pointer) {
        return "Press and hold the buttons on the screen, as with a finger:\n"
               "GAS to ride, BRAKE to slow down and reverse,\n"
               "< and > to steer, HB (HAND) for the hand brake, NOS (NITRO) for a boost.\n"
               "II pauses. RESET puts the bike back on its wheels.\n"
               "\n"
               "Tilt steering (TILT on the pause panel, or on the HUD of the points chain):\n"
               "with MOUSE AS TILT in OPTIONS, the mouse across the window leans the bike;\n"
               "otherwise the steering keys lean it.\n"
               "Swipe steering: drag the pointer left or right; the bike rides on its own.";
    }
    const bool pad = d == Device::Controller;
    std::string out;
    for (int a = 0; a < kRideActions; ++a) {
        const auto action = static_cast<RideAction>(a);
        out += std::string(actionInfo(action).label) + ":  " + keysOf(b, action, pad) + "\n";
    }
    out += pad ? "\nThe left stick also leans the bike in the tilt steering mode."
               : "\nIn the tilt steering mode the steering keys lean the bike.";
    return out;
}

std::string HelpPanel::menusText(Device d) {
    switch (d) {
    case Device::Controller:
        return "In the menus and on every panel:\n"
               "the d-pad or the left stick moves the ring,\n"
               "A presses the button in it,\n"
               "B (or BACK) closes the panel or goes back.";
    case Device::Pointer:
        return "In the menus and on every panel:\n"
               "click a button (or touch it).\n"
               "Escape closes the panel or goes back.";
    // The keyboard leaves the switch for the return below, so every path through the function
    // gives a text.
    case Device::Keyboard:
        break;
    }
    return "In the menus and on every panel:\n"
           "the arrows (or Tab) move the ring,\n"
           "Enter or Space presses the button in it,\n"
           "Escape closes the panel or goes back.\n"
           "\n"
           "F11 full screen, F12 a screenshot.";
}

// Rebuilds the texts whenever the panel is enabled, so keys rebound while it was hidden show up.
void HelpPanel::OnEnable() {
    ShowPage(page);
}

void HelpPanel::Open() {
    const ControlScheme scheme = world().input().bindings().scheme;
    // These numbers must match both the Device values and the order of the tabs: Gamepad gives 1,
    // Mouse gives 2, anything else the keyboard's 0.
    page = scheme == ControlScheme::Gamepad ? 1 : scheme == ControlScheme::Mouse ? 2 : 0;
    panel_banner::takeDown(bannerTakenDown);
    gameObject().SetActive(true);
    // Shown again here so that the chosen page also appears when the panel was already active and
    // enabling it changes nothing.
    ShowPage(page);
}

void HelpPanel::Close() {
    gameObject().SetActive(false);
    panel_banner::putBack(bannerTakenDown);
}

void HelpPanel::ShowPage(int index) {
    // The clamp keeps the cast below within Device's three values: 5 becomes 2 and -1 becomes 0.
    page = std::clamp(index, 0, 2);
    const auto device = static_cast<Device>(page);
    // Each reference is tested before use, so a panel without one of the texts or tabs still shows
    // the rest.
    if (Text* t = riding.get()) t->text = ridingText(device, world().input().bindings());
    if (Text* t = menus.get()) t->text = menusText(device);
    // The loop follows the tabs actually present; one past the third never equals the page and
    // keeps the plain colour.
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (Button* b = tabs[static_cast<std::size_t>(i)].get())
            if (Image* img = b->GetComponent<Image>()) img->color = i == page ? activeTabColor : tabColor;
}

static const Registrar<HelpPanel> reg("HelpPanel", [](TypeBuilder<HelpPanel>& t) {
    t.field("tabs", &HelpPanel::tabs);
    t.field("tabColor", &HelpPanel::tabColor);
    t.field("activeTabColor", &HelpPanel::activeTabColor);
    t.field("riding", &HelpPanel::riding);
    t.field("menus", &HelpPanel::menus);
    t.kept("page", &HelpPanel::page);
    t.kept("bannerTakenDown", &HelpPanel::bannerTakenDown);
    t.method("Open", &HelpPanel::Open);
    t.method("Close", &HelpPanel::Close);
    t.method("ShowPage", &HelpPanel::ShowPage);
});

} // namespace rl
