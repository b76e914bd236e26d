/*
 * Shows the bundle identifier in a label and passes the rate button on to AdInitializer; opening
 * and closing only switch the panel's own object.
 */
#include "frontend/money/share_rate_panel.hpp"

#include "ads/ad_initializer.hpp"
#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

void ShareRatePanel::OnEnable() {
    // Rebuilt at each enabling; a panel without the label skips it.
    if (packageText) packageText->text = "Find us on the store: " + AdInitializer::GetbundleIdentifier();
}

void ShareRatePanel::Open() {
    // Acts on the component's own object, so the caller needs a reference that works while the
    // panel is inactive.
    gameObject().SetActive(true);
}

void ShareRatePanel::RateButton() {
    AdInitializer::RateUsButtonPress();
}

void ShareRatePanel::CloseButton() {
    gameObject().SetActive(false);
}

static const Registrar<ShareRatePanel> reg("ShareRatePanel", [](TypeBuilder<ShareRatePanel>& t) {
    t.field("packageText", &ShareRatePanel::packageText);
    t.method("Open", &ShareRatePanel::Open);
    t.method("RateButton", &ShareRatePanel::RateButton);
    t.method("CloseButton", &ShareRatePanel::CloseButton);
});

} // namespace rl
