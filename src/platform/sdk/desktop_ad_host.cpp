#include "platform/sdk/desktop_ad_host.hpp"

#include <memory>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/sdk/ad_manager_wp8.hpp"
#include "platform/sdk/ad_networks.hpp"

namespace rl::sdk {

namespace {
// The networks the overlay draws; null once the world that had them is gone.
AdNetworks* screen() {
    AdNetworks* n = AdNetworks::current();
    if (n == nullptr) log::warning("ad host: no screen to show the ad on");
    return n;
}
} // namespace

void installDesktopAdHost(World& world) {
    world.makeCurrent();
    AdNetworks::ensure();
    AdManagerWP8& bridge = AdManagerWP8::sharedManager();

    bridge.setShowInterstitialInitDelegate([](const std::string& stream) {
        AdNetworks* n = screen();
        if (n == nullptr) return;
        log::info("ad host: interstitial for publisher \"" + stream + "\"");
        FullscreenAd ad;
        ad.format = AdFormat::FirstInterstitial; // a still picture that waits for its close button
        if (!n->present(std::move(ad))) log::info("ad host: another ad is on screen");
    });

    // The host's one banner; a fresh slot each time it goes up, so the networks never hold it twice.
    auto banner = std::make_shared<std::shared_ptr<BannerSlot>>();
    bridge.setBannerShowEventDelegate([banner] {
        AdNetworks* n = screen();
        if (n == nullptr || (*banner && (*banner)->visible)) return;
        auto slot = std::make_shared<BannerSlot>();
        slot->format = AdFormat::FirstBanner;
        slot->anchor = BannerAnchor::BottomCenter;
        slot->visible = true; // its close box takes it down, as any banner's
        *banner = slot;
        n->addBanner(slot);
        n->recordShown(AdFormat::FirstBanner);
    });
    bridge.setBannerHideEventDelegate([banner] {
        if (*banner) (*banner)->visible = false;
        banner->reset();
    });
}

} // namespace rl::sdk
