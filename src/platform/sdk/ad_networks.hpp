#pragma once
// The simulation behind the two stand-in ad networks (sorel_ads.hpp, corva_ads.hpp): load delays,
// load outcomes, placement readiness, the full-screen ad and the banners on screen, and events
// delivered on the main thread at the start of a later frame, never from inside the call that
// caused them.
//
// Time is the world's unscaled clock (simulated when headless), so slowed game time does not slow
// the networks. In a window a video ends by itself when its countdown runs out; headless, the
// automation runner (or a test) finishes, skips or closes what is on screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/world.hpp"

namespace rl::sdk {

// A misuse of a network (showing a destroyed ad, a missing object): the game's ad code catches it.
class AdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What can be on screen.
enum class AdFormat : std::uint8_t {
    FirstInterstitial,
    FirstBanner,
    FirstRewarded,
    SecondVideo,
    SecondRewarded,
    SecondBanner
};
// "first interstitial", "second video", ... as the automation language names them.
const char* adFormatName(AdFormat f);

// Outcome of the first network's loads, per format.
enum class FirstFormat : std::uint8_t { Interstitial, Banner, Rewarded };
// The second network's placements: the default video, "rewardedVideo" and "Banner".
enum class SecondPlacement : std::uint8_t { Video, Rewarded, Banner };
// Simulated: ready a load delay after initialisation and after each show. Ready/Unready: pinned.
enum class Readiness : std::uint8_t { Simulated, Ready, Unready };

// How a full-screen ad left the screen.
enum class AdEnd : std::uint8_t { Finished, Skipped, Closed };

struct FullscreenAd {
    AdFormat format = AdFormat::FirstInterstitial;
    float duration = 0;  // 0: a still ad that waits for its close button
    float remaining = 0; // countdown of a video, seconds
    std::function<void(AdEnd)> onEnd;
};

// Where a banner sits on the screen.
enum class BannerAnchor : std::uint8_t {
    TopLeft,
    TopCenter,
    TopRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    Center
};

// A banner's place on screen, shared between the network object and the overlay.
struct BannerSlot {
    AdFormat format = AdFormat::FirstBanner;
    bool visible = false;
    Vec2 size{320, 50};
    BannerAnchor anchor = BannerAnchor::TopLeft;
    std::function<void()> userClosed; // the player pressed the banner's close box
};

struct ShownAd {
    std::uint64_t seq = 0;
    AdFormat format = AdFormat::FirstInterstitial;
};

class AdNetworks final : public IFrameSystem {
public:
    explicit AdNetworks(World& world);
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    // The networks of the current world, or null before they were first needed. Only
    // initialisation (and tests, automation) create them, never a query: a frame system must not
    // be added while the world runs its systems, which is when button handlers run.
    static AdNetworks* current();
    // The networks of the current world, created on first use; throws AdError without a world.
    static AdNetworks& ensure();

    // ---- simulation settings (automation, tests)
    float loadDelay = 0.5f;   // seconds of real time a load or a placement refill takes
    float videoLength = 5.0f; // seconds a video runs before it may end by itself
    void setFirstOutcome(FirstFormat f, bool ok) { firstOk_[static_cast<int>(f)] = ok; }
    [[nodiscard]] bool firstOutcome(FirstFormat f) const { return firstOk_[static_cast<int>(f)]; }
    void setSecondReadiness(SecondPlacement p, Readiness r) { readiness_[static_cast<int>(p)] = r; }
    [[nodiscard]] Readiness secondReadiness(SecondPlacement p) const {
        return readiness_[static_cast<int>(p)];
    }
    // Whether videos end by themselves when their countdown runs out (a window; not headless).
    [[nodiscard]] bool videosEndByThemselves() const;

    // ---- the player in front of the screen. False when there was nothing to act on.
    bool finish(); // watch the video to its end (a still ad: close it)
    bool skip();   // skip the video (a still ad: close it)
    bool close();  // close the full-screen ad, else the first network's banner, else the second's
    bool closeBanner(const std::shared_ptr<BannerSlot>& slot); // the banner's own close box

    // ---- what was shown
    [[nodiscard]] const std::vector<ShownAd>& shown() const { return shown_; }
    void mark() { markIndex_ = shown_.size(); }
    [[nodiscard]] std::vector<AdFormat> shownSinceMark() const;
    [[nodiscard]] const std::optional<FullscreenAd>& fullscreen() const { return screen_; }
    [[nodiscard]] std::vector<std::shared_ptr<BannerSlot>> visibleBanners() const;

    // ---- for the network front ends
    [[nodiscard]] double now() const;
    [[nodiscard]] bool deviceOnline() const;
    // Runs `fn` at the start of the first frame at least `delay` seconds from now (0: next frame).
    void post(float delay, std::function<void()> fn);
    // Puts a full-screen ad up; false (nothing changes) when one is already on screen.
    bool present(FullscreenAd ad);
    void recordShown(AdFormat f);
    void addBanner(const std::shared_ptr<BannerSlot>& slot);

    // First network.
    bool firstInitialized = false;
    std::string firstAppId;
    std::shared_ptr<void> rewardedVideoObject; // the network's single rewarded-video object

    // Second network.
    bool secondInitialized = false;
    std::string secondGameId;
    bool secondTestMode = false;
    [[nodiscard]] bool placementReady(SecondPlacement p) const;
    void placementUsed(SecondPlacement p);   // a shown video must refill
    void placementRefill(SecondPlacement p); // starts the simulated refill
    std::shared_ptr<BannerSlot> secondBanner;
    bool secondBannerWanted = false;
    std::function<void()> secondBannerShown, secondBannerHidden;

    // IFrameSystem: delivers due events, runs the countdown, puts a wanted second banner up.
    void frameStart(World& world) override;

private:
    void end(AdEnd how);

    struct Pending {
        double due = 0;
        std::uint64_t order = 0;
        std::function<void()> fn;
    };
    World& world_;
    std::vector<Pending> pending_;
    std::uint64_t postOrder_ = 0;
    std::optional<FullscreenAd> screen_;
    std::vector<std::weak_ptr<BannerSlot>> firstBanners_;
    std::vector<ShownAd> shown_;
    std::size_t markIndex_ = 0;
    std::uint64_t shownSeq_ = 0;
    bool firstOk_[3] = {true, true, true};
    Readiness readiness_[3] = {Readiness::Simulated, Readiness::Simulated, Readiness::Simulated};
    double readyAt_[3] = {0, 0, 0}; // simulated readiness: when the placement has a video again
};

} // namespace rl::sdk
