#pragma once
// The first ad network, as its SDK presents itself to the game: initialisation with an app
// identifier, interstitials and banner views addressed by ad-unit identifiers, and one shared
// rewarded-video object. Every event is delivered on the main thread at the start of a later frame.
//
// Loads take the network's load delay and then succeed or fail as the simulation is told
// (`ads first interstitial|banner|rewarded ok|fail`); a load fails when the device is offline or
// the network was never initialised.
#include <memory>
#include <string>

#include "platform/sdk/ad_event.hpp"

namespace rl::sdk {
struct BannerSlot;
}

namespace rl::sdk::sorel {

// An ad request without targeting and without test devices.
struct AdRequest {};

struct AdSize {
    int width = 320;
    int height = 50;
};
inline constexpr AdSize kBannerSize{320, 50}; // the network's standard banner

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

struct AdFailedToLoadEventArgs {
    std::string Message;
};

struct Reward {
    std::string Type;
    double Amount = 0;
};

namespace MobileAds {
void Initialize(const std::string& appId);
bool IsInitialized();
} // namespace MobileAds

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    static std::shared_ptr<InterstitialAd> Create(const std::string& adUnitId);

    AdEvent<> OnAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;

    void LoadAd(const AdRequest& request);
    [[nodiscard]] bool IsLoaded() const { return state_ == State::Loaded; }
    // Shows a loaded interstitial; not loaded, the network only says so in the log.
    void Show();
    // Releases the ad; a destroyed interstitial can neither load nor show.
    void Destroy();
    [[nodiscard]] bool IsDestroyed() const { return state_ == State::Destroyed; }
    [[nodiscard]] const std::string& adUnitId() const { return adUnitId_; }

    explicit InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}

private:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Shown, Destroyed };
    std::string adUnitId_;
    State state_ = State::Idle;
    std::uint64_t loadSerial_ = 0;
};

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);

    AdEvent<> OnAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;

    void LoadAd(const AdRequest& request);
    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    // The banner is on screen while shown and loaded.
    void Show();
    void Hide();
    void Destroy();
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }
    [[nodiscard]] bool IsVisible() const;
    [[nodiscard]] AdPosition position() const { return position_; }

    BannerView(std::string adUnitId, AdSize size, AdPosition position);

private:
    void updateVisibility();
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    std::shared_ptr<BannerSlot> slot_;
    bool loaded_ = false;
    bool loading_ = false;
    bool wantShown_ = true; // a banner view shows itself once loaded unless hidden
    bool destroyed_ = false;
    std::uint64_t loadSerial_ = 0;
};

// The network's single rewarded-video object, shared by every caller of the run.
class RewardBasedVideoAd : public std::enable_shared_from_this<RewardBasedVideoAd> {
public:
    static std::shared_ptr<RewardBasedVideoAd> Instance();

    AdEvent<> OnAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdStarted;
    AdEvent<const Reward&> OnAdRewarded;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;

    // A request while one is loading or loaded is ignored, as the network keeps one video.
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    [[nodiscard]] bool IsLoaded() const { return state_ == State::Loaded; }
    void Show();

    RewardBasedVideoAd() = default;

private:
    enum class State { Idle, Loading, Loaded, Showing };
    State state_ = State::Idle;
    std::string adUnitId_;
};

} // namespace rl::sdk::sorel
