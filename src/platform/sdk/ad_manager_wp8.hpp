#pragma once
// The meeting point of the ad bridge: a host application that contains the game and serves its
// ads itself registers three callbacks here; the game's bridge operations (SorelWP8) call whatever
// is registered. With nothing registered the operations only log.
//
//   AdManagerWP8::sharedManager().setBannerShowEventDelegate([] { /* put the host's banner up */ });
//   if (const BannerShow& show = AdManagerWP8::sharedManager().getBannerShowEventDelegate()) show();
#include <functional>
#include <memory>
#include <string>

namespace rl {

// Show an interstitial; `stream` is the publisher identifier.
using SorelInterstitial = std::function<void(const std::string& stream)>;
using BannerHide = std::function<void()>;
using BannerShow = std::function<void()>;

class AdManagerWP8 {
public:
    // The one registry of the run, created on first use.
    static AdManagerWP8& sharedManager();

    // Each stores its callback, replacing any earlier one (an empty one clears it).
    void setShowInterstitialInitDelegate(SorelInterstitial del);
    void setBannerHideEventDelegate(BannerHide banHide);
    void setBannerShowEventDelegate(BannerShow banShow);

    // The stored callback; empty when none was registered.
    [[nodiscard]] const SorelInterstitial& getShowInterstitialDelegate() const { return initInterstitial; }
    [[nodiscard]] const BannerHide& getBannerHideEventDelegate() const { return hideBannerDel; }
    [[nodiscard]] const BannerShow& getBannerShowEventDelegate() const { return showBannerDel; }

private:
    SorelInterstitial initInterstitial;
    BannerHide hideBannerDel;
    BannerShow showBannerDel;
    // Class-wide, as the bridge is; a fresh run (World::resetStatics) starts without one.
    static std::unique_ptr<AdManagerWP8> Instance;
};

} // namespace rl
