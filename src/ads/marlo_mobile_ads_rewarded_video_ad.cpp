/*
 * Drives a rewarded-video button from scene start to payout. Start reads the ad unit id, takes the
 * network's shared video object, attaches this component's handlers and asks for a first video. A
 * press shows a loaded video, or else turns to the other network and asks again; the reward
 * handler adds the coins, refreshes the shop and asks for the next one. The record g_sub is shared
 * by all instances, so subscribe and unsubscribe act on whichever component attached last.
 * Exceptions in starting, loading, showing and paying are logged and go no further.
 */
#include "ads/marlo_mobile_ads_rewarded_video_ad.hpp"

#include <cstdio>
#include <exception>
#include <vector>

#include "ads/ad_initializer.hpp"
#include "ads/orvo_settings.hpp"
#include "ads/shop_refresh.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/ad_networks.hpp"
#include "platform/sdk/device.hpp"
#include "platform/sdk/sorel_ads.hpp"
#include "progress/keys.hpp"

namespace rl {

namespace sorel = sdk::sorel;

namespace {
void logError(const char* prefix, const std::string& what) {
    log::error(std::string(prefix) + " " + what);
}

// The one set of game handlers on the network's rewarded-video object, and whose they are.
struct Subscription {
    // Weak, so this record does not keep the network object alive; unsubscribe has to lock it and
    // skips the detaching when it is gone.
    std::weak_ptr<sorel::RewardBasedVideoAd> video;
    Ref<MarloMobileAdsRewardedVideoAd> owner;
    // An identity to compare with this in OnDestroy; it is never dereferenced.
    const MarloMobileAdsRewardedVideoAd* ownerAddress = nullptr;
    std::vector<sdk::SubscriptionId> ids; // loaded, failed, opening, started, rewarded, closed, left
};
Subscription g_sub;

// Initialising this constant registers the reset before the game runs. The reset only drops the
// record; it does not detach the handlers from the video object.
const bool g_reset = [] {
    World::addStaticReset([] { g_sub = Subscription{}; });
    return true;
}();

// %g keeps six significant digits and drops trailing zeros: 10.0 becomes "10", 0.5 stays "0.5" and
// 1234567 becomes "1.23457e+06". All of these fit the buffer easily.
std::string amountText(double amount) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", amount);
    return buf;
}
} // namespace

void MarloMobileAdsRewardedVideoAd::Start() {
    try {
        InitializeIds();
        rewardBasedVideo = sorel::RewardBasedVideoAd::Instance();
        // Needs rewardBasedVideo from the line above, and comes before the request so that an
        // early load or failure event already finds its handler.
        subscribe();
        sdk::Device* d = sdk::Device::current();
        // No device counts as offline. The handlers stay attached in that case, and a later press
        // makes the request that is skipped here.
        if (d != nullptr && d->networkReachable())
            RequestRewardedVideo();
        else
            log::info("Please Check Your Internet Connection !");
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

void MarloMobileAdsRewardedVideoAd::OnDestroy() {
    // Only the current owner may detach. If A starts, then B starts, then A is destroyed, the
    // address is B's and B's handlers stay in place.
    if (g_sub.ownerAddress == this) unsubscribe();
}

void MarloMobileAdsRewardedVideoAd::InitializeIds() {
    adUnitIdRewardedVideo = OrvoSettings::getAD_UNIT_ID_REWARDED_VIDEO_ANDROID();
}

void MarloMobileAdsRewardedVideoAd::subscribe() {
    // A start takes over from the button that started before: one reward, one payment.
    unsubscribe();
    // Each handler captures this Ref and tests it before the call, so an event that finds it empty
    // does nothing.
    Ref<MarloMobileAdsRewardedVideoAd> self(this);
    auto& v = *rewardBasedVideo;
    g_sub.video = rewardBasedVideo;
    g_sub.owner = self;
    g_sub.ownerAddress = this;
    // A braced list is evaluated left to right, so the ids land in the order unsubscribe indexes
    // them, 0 for loaded up to 6 for leaving. An added event needs a place here, a line there and
    // a new count in the size check.
    g_sub.ids = {
        v.OnAdLoaded.subscribe([self] {
            if (self) self->HandleRewardBasedVideoLoaded();
        }),
        v.OnAdFailedToLoad.subscribe([self](const sorel::AdFailedToLoadEventArgs& a) {
            if (self) self->HandleRewardBasedVideoFailedToLoad(a);
        }),
        v.OnAdOpening.subscribe([self] {
            if (self) self->HandleRewardBasedVideoOpened();
        }),
        v.OnAdStarted.subscribe([self] {
            if (self) self->HandleRewardBasedVideoStarted();
        }),
        v.OnAdRewarded.subscribe([self](const sorel::Reward& r) {
            if (self) self->HandleRewardBasedVideoRewarded(r);
        }),
        v.OnAdClosed.subscribe([self] {
            if (self) self->HandleRewardBasedVideoClosed();
        }),
        v.OnAdLeavingApplication.subscribe([self] {
            if (self) self->HandleRewardBasedVideoLeftApplication();
        }),
    };
}

void MarloMobileAdsRewardedVideoAd::unsubscribe() {
    // The size check protects the indexes below: before the first subscription and after a reset
    // the list is empty, and nothing is detached.
    if (auto v = g_sub.video.lock(); v && g_sub.ids.size() == 7) {
        v->OnAdLoaded.unsubscribe(g_sub.ids[0]);
        v->OnAdFailedToLoad.unsubscribe(g_sub.ids[1]);
        v->OnAdOpening.unsubscribe(g_sub.ids[2]);
        v->OnAdStarted.unsubscribe(g_sub.ids[3]);
        v->OnAdRewarded.unsubscribe(g_sub.ids[4]);
        v->OnAdClosed.unsubscribe(g_sub.ids[5]);
        v->OnAdLeavingApplication.unsubscribe(g_sub.ids[6]);
    }
    // Cleared even when the video object is gone, so that no component still counts as the owner.
    g_sub = Subscription{};
}

void MarloMobileAdsRewardedVideoAd::RequestRewardedVideo() {
    try {
        // Thrown inside the try, so a missing object ends up in the log like any failed load and
        // the caller carries on.
        if (!rewardBasedVideo) throw sdk::AdError("no rewarded-video object");
        rewardBasedVideo->LoadAd(sorel::AdRequest{}, adUnitIdRewardedVideo);
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

void MarloMobileAdsRewardedVideoAd::RewardedVideoCalling() {
    try {
        if (!rewardBasedVideo) throw sdk::AdError("no rewarded-video object: the button never started");
        // Showing ends the press without a new request. The next one comes from the reward
        // handler, or from a later press that finds nothing loaded.
        if (rewardBasedVideo->IsLoaded()) {
            rewardBasedVideo->Show();
            return;
        }
        AdInitializer::ShowCorvaAdIncentivized();
        // Asks the first network again after the fallback, so that a later press may find its
        // video ready.
        RequestRewardedVideo();
        log::info("Reward based video ad is not ready yet");
    } catch (const std::exception& e) {
        logError("Exception Hiding SorelRewardedVideo", e.what());
    }
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoLoaded() {
    log::info("HandleRewardBasedVideoLoaded event received");
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoFailedToLoad(
    const sorel::AdFailedToLoadEventArgs& args) {
    log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.Message);
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoOpened() {
    log::info("HandleRewardBasedVideoOpened event received");
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoStarted() {
    log::info("HandleRewardBasedVideoStarted event received");
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoClosed() {
    log::info("HandleRewardBasedVideoClosed event received");
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoRewarded(const sorel::Reward& args) {
    try {
        log::info("HandleRewardBasedVideoRewarded event received for " + amountText(args.Amount) + " " +
                  args.Type);
        // The game pays its own amount, whatever the network reports.
        PlayerPrefs::AddIntSaturating(keys::totalMoney, kRewardCoins);
        // Runs after the payment so that an open shop can show the new balance. A false result is
        // only logged; the coins have been added by then.
        if (!ads::refreshShopCoins())
            logError("Error !", "no carousel bike shop is open to show the new balance");
        // The next video loads whether or not a shop showed the coins: the reward button usually
        // lives on a screen without one, and its next press should find a video ready.
        RequestRewardedVideo();
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

void MarloMobileAdsRewardedVideoAd::HandleRewardBasedVideoLeftApplication() {
    log::info("HandleRewardBasedVideoLeftApplication event received");
}

// A named struct rather than a lambda because the header makes it a friend, which gives it access
// to the private ad unit id. The failure and reward handlers take arguments and are not
// registered; they run through the subscriptions.
struct MarloMobileAdsRewardedVideoAdReflection {
    static void reflect(TypeBuilder<MarloMobileAdsRewardedVideoAd>& t) {
        using M = MarloMobileAdsRewardedVideoAd;
        t.kept("adUnitIdRewardedVideo", &M::adUnitIdRewardedVideo);
        t.method("RewardedVideoCalling", &M::RewardedVideoCalling);
        t.method("HandleRewardBasedVideoLoaded", &M::HandleRewardBasedVideoLoaded);
        t.method("HandleRewardBasedVideoOpened", &M::HandleRewardBasedVideoOpened);
        t.method("HandleRewardBasedVideoStarted", &M::HandleRewardBasedVideoStarted);
        t.method("HandleRewardBasedVideoClosed", &M::HandleRewardBasedVideoClosed);
        t.method("HandleRewardBasedVideoLeftApplication", &M::HandleRewardBasedVideoLeftApplication);
    }
};

namespace {
const Registrar<MarloMobileAdsRewardedVideoAd> reg("MarloMobileAdsRewardedVideoAd",
                                                   &MarloMobileAdsRewardedVideoAdReflection::reflect);
} // namespace

} // namespace rl
