/*
 * Keeps the single registry of the host's ad callbacks: it is built the first time something asks
 * for it, each setter moves a callback in, and a world reset empties it.
 */
#include "platform/sdk/ad_manager_wp8.hpp"

#include "platform/core/world.hpp"

namespace rl {

std::unique_ptr<AdManagerWP8> AdManagerWP8::Instance;

// Assigning over the existing object empties the callbacks while references to the registry stay
// valid.
static const bool resetInstance = [] {
    // A later run must not call into the host of an earlier one.
    World::addStaticReset([] { AdManagerWP8::sharedManager() = AdManagerWP8(); });
    return true;
}();

AdManagerWP8& AdManagerWP8::sharedManager() {
    if (!Instance) Instance = std::make_unique<AdManagerWP8>();
    return *Instance;
}

void AdManagerWP8::setShowInterstitialInitDelegate(SorelInterstitial del) {
    initInterstitial = std::move(del);
}

void AdManagerWP8::setBannerHideEventDelegate(BannerHide banHide) {
    hideBannerDel = std::move(banHide);
}

void AdManagerWP8::setBannerShowEventDelegate(BannerShow banShow) {
    showBannerDel = std::move(banShow);
}

} // namespace rl
