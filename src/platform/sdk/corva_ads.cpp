/*
 * Front end of the second ad network: it keeps no state of its own and works on the AdNetworks of
 * the current world. Initialize must come first, since showing an ad or handling the banner throws
 * AdError when the networks do not exist, while the yes/no queries simply answer false.
 * Advertisement::Show puts a video up at once and hands its result over later through post;
 * Banner::Show merely records a request that the frame step fulfils once the placement is ready.
 */
#include "platform/sdk/corva_ads.hpp"

#include <optional>

#include "platform/core/log.hpp"
#include "platform/sdk/ad_networks.hpp"

namespace rl::sdk::corva {

namespace {
AdNetworks& net() {
    AdNetworks* n = AdNetworks::current();
    if (n == nullptr) throw AdError("the second ad network was never initialised");
    return *n;
}

std::optional<SecondPlacement> placementOf(const std::string& id) {
    if (id == kDefaultPlacement) return SecondPlacement::Video;
    if (id == kRewardedPlacement) return SecondPlacement::Rewarded;
    if (id == kBannerPlacement) return SecondPlacement::Banner;
    return std::nullopt;
}

// Posts the result, so the caller's callback runs in a later frame and not inside Show. The
// callback is copied because the options may be gone by then.
void answer(AdNetworks& n, const ShowOptions& options, ShowResult r) {
    if (!options.resultCallback) return;
    auto cb = options.resultCallback;
    n.post(0, [cb, r] { cb(r); });
}
} // namespace

void Advertisement::Initialize(const std::string& gameId, bool testMode) {
    AdNetworks& n = AdNetworks::ensure();
    n.secondGameId = gameId;
    n.secondTestMode = testMode;
    // A repeated call updates the game id and test mode but does not restart the load delays.
    if (n.secondInitialized) return;
    n.secondInitialized = true;
    n.placementRefill(SecondPlacement::Video);
    n.placementRefill(SecondPlacement::Rewarded);
    n.placementRefill(SecondPlacement::Banner);
}

bool Advertisement::isInitialized() {
    AdNetworks* n = AdNetworks::current();
    return n != nullptr && n->secondInitialized;
}

bool Advertisement::IsReady() {
    return IsReady(kDefaultPlacement);
}

bool Advertisement::IsReady(const std::string& placementId) {
    auto p = placementOf(placementId);
    AdNetworks* n = AdNetworks::current();
    return p && n != nullptr && n->placementReady(*p);
}

void Advertisement::Show() {
    Show(kDefaultPlacement, ShowOptions{});
}

void Advertisement::Show(const std::string& placementId) {
    Show(placementId, ShowOptions{});
}

void Advertisement::Show(const std::string& placementId, const ShowOptions& options) {
    AdNetworks& n = net();
    auto p = placementOf(placementId);
    if (!p || *p == SecondPlacement::Banner) {
        log::info("[second ad network] no video placement \"" + placementId + "\"");
        answer(n, options, ShowResult::Failed);
        return;
    }
    if (!n.placementReady(*p)) {
        log::info("[second ad network] placement \"" + placementId + "\" is not ready");
        answer(n, options, ShowResult::Failed);
        return;
    }
    const SecondPlacement placement = *p;
    FullscreenAd ad;
    ad.format = placement == SecondPlacement::Rewarded ? AdFormat::SecondRewarded : AdFormat::SecondVideo;
    ad.duration = n.videoLength;
    auto cb = options.resultCallback;
    ad.onEnd = [placement, cb](AdEnd how) {
        AdNetworks* nn = AdNetworks::current();
        if (nn == nullptr) return;
        // The refill counts from the end of the video: with a load delay of 0.5, one that ends at
        // 12.0 is due again at 12.5.
        nn->placementRefill(placement);
        if (!cb) return;
        // Closed is reported as Skipped, so only a video watched to the end gives Finished.
        const ShowResult r = how == AdEnd::Finished ? ShowResult::Finished : ShowResult::Skipped;
        nn->post(0, [cb, r] { cb(r); });
    };
    if (!n.present(std::move(ad))) {
        log::info("[second ad network] another ad is on screen");
        answer(n, options, ShowResult::Failed);
        return;
    }
    // Marked as used only after present accepts the ad; a refused one leaves the placement as it
    // was. The simulated placement then stays unready until onEnd starts the refill.
    n.placementUsed(placement);
}

// ---------------------------------------------------------------- banner

// The second network's positions name the same places as the overlay's anchors, in the same order.
void Advertisement::Banner::SetPosition(BannerPosition position) {
    net().secondBanner->anchor = static_cast<BannerAnchor>(position);
}

BannerPosition Advertisement::Banner::position() {
    return static_cast<BannerPosition>(net().secondBanner->anchor);
}

void Advertisement::Banner::Show(const std::string& placementId, const BannerOptions& options) {
    AdNetworks& n = net();
    if (placementId != kBannerPlacement) {
        log::info("[second ad network] no banner placement \"" + placementId + "\"");
        return;
    }
    n.secondBannerWanted = true;
    n.secondBannerShown = options.showCallback;
    n.secondBannerHidden = options.hideCallback;
    n.secondBanner->userClosed = [] {
        AdNetworks* nn = AdNetworks::current();
        if (nn == nullptr) return;
        // closeBanner has already hidden the slot; if the request were kept, the next frame could
        // put the banner straight back up.
        nn->secondBannerWanted = false;
        if (nn->secondBannerHidden) nn->post(0, nn->secondBannerHidden);
    };
}

void Advertisement::Banner::Hide(bool) {
    AdNetworks& n = net();
    n.secondBannerWanted = false;
    // Hiding a banner that is not up yet cancels the request without calling hideCallback.
    if (!n.secondBanner->visible) return;
    n.secondBanner->visible = false;
    if (n.secondBannerHidden) n.post(0, n.secondBannerHidden);
}

bool Advertisement::Banner::isShowing() {
    AdNetworks* n = AdNetworks::current();
    return n != nullptr && n->secondBanner->visible;
}

} // namespace rl::sdk::corva
