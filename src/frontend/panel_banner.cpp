/*
 * Pairs hiding and showing the banner through a flag the caller owns, so a repeated opening or
 * closing changes nothing.
 */
#include "frontend/panel_banner.hpp"

#include "ads/ad_initializer.hpp"

namespace rl::panel_banner {

void takeDown(bool& taken) {
    if (taken || !AdInitializer::BannerInUse()) return;
    taken = true;
    AdInitializer::HideBannerView();
}

void putBack(bool& taken) {
    if (!taken) return;
    taken = false;
    AdInitializer::ShowBannerView();
}

} // namespace rl::panel_banner
