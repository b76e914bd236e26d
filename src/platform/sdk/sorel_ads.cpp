/*
 * Simulates an ad network's app start-up, interstitials, banners and rewarded videos on top of the
 * shared AdNetworks object, which holds the settings, the delayed callbacks and the screen. A load
 * fixes its outcome when requested and reports it through an event after the load delay; a
 * full-screen show hands an ad to present and reports opening and closing through posted events.
 * Callbacks hold weak pointers and check the ad's state again when they run, so a dropped or
 * destroyed ad gets no late load result. The networks must exist before an interstitial or a
 * banner is used, which Initialize sees to.
 */
#include "platform/sdk/sorel_ads.hpp"

#include "platform/core/log.hpp"
#include "platform/sdk/ad_networks.hpp"

namespace rl::sdk::sorel {

namespace {
// What the simulated network reports with a reward; the game pays its own amount.
constexpr double kSimulatedRewardAmount = 10;
constexpr const char* kSimulatedRewardType = "coins";

// Throws when no networks object exists. One that exists but was not initialised passes here, and
// the load then fails through its event instead.
AdNetworks& net() {
    AdNetworks* n = AdNetworks::current();
    if (n == nullptr) throw AdError("the first ad network was never initialised");
    return *n;
}

// Why a load requested now will fail, or empty when it will succeed.
std::string loadFailure(AdNetworks& n, FirstFormat f) {
    if (!n.firstInitialized) return "Internal error: the network was not initialised";
    if (!n.deviceOnline()) return "Network Error";
    if (!n.firstOutcome(f)) return "No fill";
    return {};
}
} // namespace

// May create the networks object, unlike IsInitialized, which only looks for one and answers false
// without it.
void MobileAds::Initialize(const std::string& appId) {
    AdNetworks& n = AdNetworks::ensure();
    n.firstAppId = appId;
    n.firstInitialized = true;
}

bool MobileAds::IsInitialized() {
    AdNetworks* n = AdNetworks::current();
    return n != nullptr && n->firstInitialized;
}

// ---------------------------------------------------------------- interstitial

std::shared_ptr<InterstitialAd> InterstitialAd::Create(const std::string& adUnitId) {
    // The object must be owned by a shared_ptr, since LoadAd and Show take weak_from_this; without
    // an owner the weak pointer is empty and their events would be dropped.
    return std::make_shared<InterstitialAd>(adUnitId);
}

void InterstitialAd::LoadAd(const AdRequest&) {
    if (state_ == State::Destroyed) throw AdError("the interstitial was destroyed");
    AdNetworks& n = net();
    state_ = State::Loading;
    // Numbers the request so that only the newest one reports. After two quick loads the first
    // callback carries 1 while loadSerial_ is 2, and it returns without an event.
    const std::uint64_t serial = ++loadSerial_;
    // Settled now, not when the delay ends: losing the network in between does not turn this load
    // into a failure.
    const std::string failure = loadFailure(n, FirstFormat::Interstitial);
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    n.post(n.loadDelay, [weak, serial, failure] {
        auto self = weak.lock();
        if (!self || self->state_ != State::Loading || self->loadSerial_ != serial) return;
        if (failure.empty()) {
            // The state changes before the event, so a handler may call Show straight away.
            self->state_ = State::Loaded;
            self->OnAdLoaded.emit();
        } else {
            self->state_ = State::Failed;
            self->OnAdFailedToLoad.emit(AdFailedToLoadEventArgs{failure});
        }
    });
}

void InterstitialAd::Show() {
    if (state_ == State::Destroyed) throw AdError("the interstitial was destroyed");
    AdNetworks& n = net();
    if (state_ != State::Loaded) {
        log::info("[first ad network] the interstitial is not loaded yet");
        return;
    }
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    FullscreenAd ad;
    ad.format = AdFormat::FirstInterstitial;
    ad.onEnd = [weak](AdEnd) {
        auto self = weak.lock();
        if (!self) return;
        // Only Showing becomes Shown. If LoadAd or Destroy ran while the ad was up, their newer
        // state must survive its end.
        if (self->state_ == State::Showing) self->state_ = State::Shown;
        AdNetworks* nn = AdNetworks::current();
        if (nn == nullptr) return;
        nn->post(0, [weak] {
            if (auto s = weak.lock()) s->OnAdClosed.emit();
        });
    };
    // When present refuses, the state stays Loaded, so a later Show can use the same ad without
    // another load.
    if (!n.present(std::move(ad))) {
        log::info("[first ad network] another ad is on screen; the interstitial waits");
        return;
    }
    state_ = State::Showing;
    n.post(0, [weak] {
        if (auto s = weak.lock()) s->OnAdOpening.emit();
    });
}

void InterstitialAd::Destroy() {
    // A pending load finds the state is no longer Loading and ends silently. An ad already on
    // screen is not taken down here.
    state_ = State::Destroyed;
}

// ---------------------------------------------------------------- banner view

std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, AdSize size,
                                               AdPosition position) {
    // The view and the networks share one slot: the view sets its visibility and the networks draw
    // it. userClosed is set here because weak_from_this does not work yet inside the constructor,
    // and it holds a weak pointer because a strong one would make view and slot keep each other
    // alive.
    auto b = std::make_shared<BannerView>(adUnitId, size, position);
    net().addBanner(b->slot_);
    std::weak_ptr<BannerView> weak = b;
    b->slot_->userClosed = [weak] {
        AdNetworks* n = AdNetworks::current();
        if (n == nullptr) return;
        n->post(0, [weak] {
            if (auto s = weak.lock()) s->OnAdClosed.emit();
        });
    };
    return b;
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position),
      slot_(std::make_shared<BannerSlot>()) {
    slot_->format = AdFormat::FirstBanner;
    slot_->size = {static_cast<float>(size.width), static_cast<float>(size.height)};
    switch (position) {
    case AdPosition::Top:
        slot_->anchor = BannerAnchor::TopCenter;
        break;
    case AdPosition::Bottom:
        slot_->anchor = BannerAnchor::BottomCenter;
        break;
    case AdPosition::TopLeft:
        slot_->anchor = BannerAnchor::TopLeft;
        break;
    case AdPosition::TopRight:
        slot_->anchor = BannerAnchor::TopRight;
        break;
    case AdPosition::BottomLeft:
        slot_->anchor = BannerAnchor::BottomLeft;
        break;
    case AdPosition::BottomRight:
        slot_->anchor = BannerAnchor::BottomRight;
        break;
    }
}

void BannerView::LoadAd(const AdRequest&) {
    if (destroyed_) throw AdError("the banner view was destroyed");
    AdNetworks& n = net();
    // Kept apart from loaded_, so a banner that is already up stays up during a reload, and also
    // if that reload fails.
    loading_ = true;
    const std::uint64_t serial = ++loadSerial_;
    const std::string failure = loadFailure(n, FirstFormat::Banner);
    std::weak_ptr<BannerView> weak = weak_from_this();
    n.post(n.loadDelay, [weak, serial, failure] {
        auto self = weak.lock();
        if (!self || self->destroyed_ || !self->loading_ || self->loadSerial_ != serial) return;
        self->loading_ = false;
        if (failure.empty()) {
            self->loaded_ = true;
            self->updateVisibility();
            self->OnAdLoaded.emit();
        } else {
            self->OnAdFailedToLoad.emit(AdFailedToLoadEventArgs{failure});
        }
    });
}

void BannerView::Show() {
    if (destroyed_) throw AdError("the banner view was destroyed");
    // Remembered even before anything is loaded; the banner then appears when the load succeeds.
    wantShown_ = true;
    updateVisibility();
}

void BannerView::Hide() {
    if (destroyed_) throw AdError("the banner view was destroyed");
    wantShown_ = false;
    updateVisibility();
}

void BannerView::Destroy() {
    destroyed_ = true;
    slot_->visible = false;
}

bool BannerView::IsVisible() const {
    // Read from the shared slot, not from the view's own flags, since the banner's close box can
    // take it down without the view.
    return slot_->visible;
}

// Single place that combines the conditions for being on screen. A showing is recorded only on the
// change from hidden to visible: two Show calls in a row count once, while Show, Hide, Show counts
// twice.
void BannerView::updateVisibility() {
    const bool on = !destroyed_ && loaded_ && wantShown_;
    if (on && !slot_->visible)
        if (AdNetworks* n = AdNetworks::current()) n->recordShown(AdFormat::FirstBanner);
    slot_->visible = on;
}

// ---------------------------------------------------------------- rewarded video

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
    // One object per networks object, created on first request and kept there, so its state lasts
    // as long as the networks do. This call may create the networks itself and therefore works
    // before Initialize.
    AdNetworks& n = AdNetworks::ensure();
    if (!n.rewardedVideoObject) n.rewardedVideoObject = std::make_shared<RewardBasedVideoAd>();
    return std::static_pointer_cast<RewardBasedVideoAd>(n.rewardedVideoObject);
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& adUnitId) {
    // A call while a video is loading, loaded or showing is ignored without an event. With one
    // load at a time, no serial number is needed here.
    if (state_ != State::Idle) return;
    AdNetworks& n = net();
    adUnitId_ = adUnitId;
    state_ = State::Loading;
    const std::string failure = loadFailure(n, FirstFormat::Rewarded);
    std::weak_ptr<RewardBasedVideoAd> weak = weak_from_this();
    n.post(n.loadDelay, [weak, failure] {
        auto self = weak.lock();
        if (!self || self->state_ != State::Loading) return;
        if (failure.empty()) {
            self->state_ = State::Loaded;
            self->OnAdLoaded.emit();
        } else {
            // Back to Idle before the event, so that a handler can ask for another load.
            self->state_ = State::Idle;
            self->OnAdFailedToLoad.emit(AdFailedToLoadEventArgs{failure});
        }
    });
}

void RewardBasedVideoAd::Show() {
    AdNetworks& n = net();
    if (state_ != State::Loaded) {
        log::info("[first ad network] the rewarded video is not loaded yet");
        return;
    }
    std::weak_ptr<RewardBasedVideoAd> weak = weak_from_this();
    FullscreenAd ad;
    ad.format = AdFormat::FirstRewarded;
    ad.duration = n.videoLength;
    ad.onEnd = [weak](AdEnd how) {
        auto self = weak.lock();
        AdNetworks* nn = AdNetworks::current();
        if (!self || nn == nullptr) return;
        // Each video is used up by one showing. Idle is set before the events are posted, so an
        // OnAdClosed handler can load the next one.
        self->state_ = State::Idle;
        nn->post(0, [weak, how] {
            auto s = weak.lock();
            if (!s) return;
            // The reward comes before the close event and only for a video watched to its end; any
            // other ending just closes.
            if (how == AdEnd::Finished)
                s->OnAdRewarded.emit(Reward{kSimulatedRewardType, kSimulatedRewardAmount});
            s->OnAdClosed.emit();
        });
    };
    if (!n.present(std::move(ad))) {
        log::info("[first ad network] another ad is on screen; the rewarded video waits");
        return;
    }
    state_ = State::Showing;
    n.post(0, [weak] {
        if (auto s = weak.lock()) {
            s->OnAdOpening.emit();
            s->OnAdStarted.emit();
        }
    });
}

} // namespace rl::sdk::sorel
