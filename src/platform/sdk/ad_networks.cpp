/*
 * Runs the simulated ad state once per frame: queued callbacks are delivered first, then a
 * requested second-network banner may go up, then the countdown of a video advances. Front ends
 * queue work with post and put one full-screen ad up with present; finish, skip, close and the
 * countdown all take it down through end, which reports the outcome to the ad's onEnd. The visible
 * flag of the shared banner slots decides which banners count as on screen.
 */
#include "platform/sdk/ad_networks.hpp"

#include <algorithm>
#include <limits>

#include "platform/sdk/device.hpp"

namespace rl::sdk {

namespace {
// A readiness time that no clock value reaches, so a used placement stays unready until its refill
// sets a real time.
constexpr double kNever = std::numeric_limits<double>::infinity();
}

const char* adFormatName(AdFormat f) {
    switch (f) {
    case AdFormat::FirstInterstitial:
        return "first interstitial";
    case AdFormat::FirstBanner:
        return "first banner";
    case AdFormat::FirstRewarded:
        return "first rewarded";
    case AdFormat::SecondVideo:
        return "second video";
    case AdFormat::SecondRewarded:
        return "second rewarded";
    case AdFormat::SecondBanner:
        return "second banner";
    }
    return "?";
}

AdNetworks::AdNetworks(World& world) : world_(world) {
    // The world owns its services longer than its frame systems, so this registration is never
    // undone: the networks live exactly as long as their world.
    world_.addSystem(this);
    // Created here so that the other methods can use the second network's slot without a null
    // check.
    secondBanner = std::make_shared<BannerSlot>();
    secondBanner->format = AdFormat::SecondBanner;
}

AdNetworks* AdNetworks::current() {
    World* w = World::current();
    return w != nullptr ? w->findService<AdNetworks>() : nullptr;
}

AdNetworks& AdNetworks::ensure() {
    World* w = World::current();
    if (w == nullptr) throw AdError("the ad networks need a running world");
    return w->service<AdNetworks>();
}

bool AdNetworks::videosEndByThemselves() const {
    return !world_.headless;
}

double AdNetworks::now() const {
    return world_.time().realtimeSinceStartup;
}

bool AdNetworks::deviceOnline() const {
    return world_.service<Device>().networkReachable();
}

void AdNetworks::post(float delay, std::function<void()> fn) {
    // A negative delay counts as zero. The order number separates events due at the same time.
    pending_.push_back({now() + std::max(0.0f, delay), ++postOrder_, std::move(fn)});
}

bool AdNetworks::present(FullscreenAd ad) {
    // A refused ad is dropped and its onEnd does not run.
    if (screen_) return false;
    ad.remaining = ad.duration;
    const AdFormat f = ad.format;
    screen_ = std::move(ad);
    recordShown(f);
    return true;
}

void AdNetworks::recordShown(AdFormat f) {
    shown_.push_back({++shownSeq_, f});
}

void AdNetworks::addBanner(const std::shared_ptr<BannerSlot>& slot) {
    // Only weak references are kept, so a slot disappears with its owners; dead entries are
    // cleared here before they pile up.
    std::erase_if(firstBanners_, [](const std::weak_ptr<BannerSlot>& w) { return w.expired(); });
    firstBanners_.push_back(slot);
}

std::vector<AdFormat> AdNetworks::shownSinceMark() const {
    std::vector<AdFormat> out;
    // With 5 ads shown and the mark set after the third, this returns the formats at indexes 3 and
    // 4.
    for (std::size_t i = markIndex_; i < shown_.size(); ++i)
        out.push_back(shown_[i].format);
    return out;
}

std::vector<std::shared_ptr<BannerSlot>> AdNetworks::visibleBanners() const {
    std::vector<std::shared_ptr<BannerSlot>> out;
    for (const auto& w : firstBanners_)
        if (auto s = w.lock(); s && s->visible) out.push_back(s);
    if (secondBanner->visible) out.push_back(secondBanner);
    return out;
}

// ---------------------------------------------------------------- second network placements

bool AdNetworks::placementReady(SecondPlacement p) const {
    if (!secondInitialized) return false;
    // Pinned states override both the refill time and the network connection, but not the need for
    // initialisation.
    switch (readiness_[static_cast<int>(p)]) {
    case Readiness::Ready:
        return true;
    case Readiness::Unready:
        return false;
    case Readiness::Simulated:
        break;
    }
    return now() >= readyAt_[static_cast<int>(p)] && deviceOnline();
}

void AdNetworks::placementUsed(SecondPlacement p) {
    readyAt_[static_cast<int>(p)] = kNever;
}

void AdNetworks::placementRefill(SecondPlacement p) {
    readyAt_[static_cast<int>(p)] = now() + loadDelay;
}

// ---------------------------------------------------------------- the player

void AdNetworks::end(AdEnd how) {
    if (!screen_) return;
    // The ad leaves the screen before its handler runs, so the handler finds the screen free and
    // may present the next ad without this function wiping it.
    FullscreenAd ad = std::move(*screen_);
    screen_.reset();
    if (ad.onEnd) ad.onEnd(how);
}

bool AdNetworks::finish() {
    if (!screen_) return false;
    // A zero duration marks a still ad, which cannot be watched to the end, so it reports Closed.
    end(screen_->duration > 0 ? AdEnd::Finished : AdEnd::Closed);
    return true;
}

bool AdNetworks::skip() {
    if (!screen_) return false;
    end(screen_->duration > 0 ? AdEnd::Skipped : AdEnd::Closed);
    return true;
}

bool AdNetworks::close() {
    if (screen_) {
        end(screen_->duration > 0 ? AdEnd::Skipped : AdEnd::Closed);
        return true;
    }
    for (const auto& w : firstBanners_)
        if (auto s = w.lock(); s && s->visible) return closeBanner(s);
    if (secondBanner->visible) return closeBanner(secondBanner);
    return false;
}

bool AdNetworks::closeBanner(const std::shared_ptr<BannerSlot>& slot) {
    if (!slot || !slot->visible) return false;
    slot->visible = false;
    if (slot->userClosed) slot->userClosed();
    return true;
}

// ---------------------------------------------------------------- the frame

void AdNetworks::frameStart(World& world) {
    // Events due by now, in the order they were posted. Handlers may post more; those wait for
    // a later frame.
    const double t = now();
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (auto& p : pending_)
        (p.due <= t ? due : later).push_back(std::move(p));
    // Replaced before any handler runs: a handler that posts with delay 0 adds to this new list,
    // not to the one being walked, so its event waits for the next frame.
    pending_ = std::move(later);
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& p : due)
        if (p.fn) p.fn();

    // A second-network banner that was asked for goes up once its placement is ready.
    if (secondBannerWanted && !secondBanner->visible && placementReady(SecondPlacement::Banner)) {
        secondBanner->visible = true;
        recordShown(AdFormat::SecondBanner);
        if (secondBannerShown) post(0, secondBannerShown);
    }

    // The countdown of a video on screen.
    if (screen_ && screen_->duration > 0) {
        // Stops at zero; when headless, the video then stays up until finish, skip or close is
        // called.
        screen_->remaining = std::max(0.0f, screen_->remaining - world.time().unscaledDeltaTime);
        if (screen_->remaining <= 0 && videosEndByThemselves()) end(AdEnd::Finished);
    }
}

} // namespace rl::sdk
