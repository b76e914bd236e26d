/*
 * Passes requests for an interstitial or the banner on to callbacks fetched from AdManagerWP8 at
 * the time of each call, so a callback registered late is still found. Each request is logged
 * first, then the callback, if there is one, runs inside a wrapper that keeps its exceptions away
 * from the game.
 */
#include "ads/sorel_wp8.hpp"

#include <exception>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/ad_manager_wp8.hpp"

namespace rl {

std::string SorelWP8::pubID;

namespace {
// The flag exists only so that its initializer runs at program start and registers the reset;
// pubID is static and would otherwise outlive the world it was set for.
const bool resetPubId = [] {
    World::addStaticReset([] { SorelWP8::pubID.clear(); });
    return true;
}();

// A host callback that fails is the host's trouble: it is logged and the game goes on.
template <class Fn> void callHost(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log::error(std::string("Error! ") + e.what());
    } catch (...) {
        log::error("Error! the ad host failed");
    }
}
} // namespace

void SorelWP8::showSorelInterstitial() {
    log::info("Id = " + pubID);
    log::info("Showing Sorel interstitial through the host");
    // A copy: the host may register another callback from inside this one.
    const SorelInterstitial show = AdManagerWP8::sharedManager().getShowInterstitialDelegate();
    if (show) callHost([&] { show(pubID); });
}

void SorelWP8::hideBanner() {
    log::info("Hide banner called ");
    const BannerHide hide = AdManagerWP8::sharedManager().getBannerHideEventDelegate();
    if (!hide) return;
    log::info(" event delegate condition = true");
    // callHost swallows exceptions, so the log line after it is written even when the callback
    // threw.
    callHost(hide);
    log::info("Invoke event delegate");
}

void SorelWP8::showBanner() {
    log::info("Show banner called ");
    const BannerShow show = AdManagerWP8::sharedManager().getBannerShowEventDelegate();
    if (show) callHost(show);
}

static const Registrar<SorelWP8> reg("SorelWP8", [](TypeBuilder<SorelWP8>& t) {
    t.staticField("pubID", &SorelWP8::pubID);
    t.staticMethod("showSorelInterstitial", &SorelWP8::showSorelInterstitial);
    t.staticMethod("hideBanner", &SorelWP8::hideBanner);
    t.staticMethod("showBanner", &SorelWP8::showBanner);
});

} // namespace rl
