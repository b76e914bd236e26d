#pragma once
// The button behind "watch a video for 200 coins": keeps a first-network rewarded video loaded,
// shows it when pressed, pays the reward when the network reports it earned, and falls back on the
// second network's rewarded video when the first has none ready.
//
// The network has one rewarded-video object for the whole run. Only the component that started
// last is subscribed to it (a start takes over from the one before, and a destroyed component
// lets go), so one watched video pays 200 coins exactly once however many scenes carried the
// button.
#include <memory>
#include <string>

#include "platform/core/component.hpp"
#include "platform/sdk/ad_event.hpp"

namespace rl::sdk::sorel {
class RewardBasedVideoAd;
struct AdFailedToLoadEventArgs;
struct Reward;
} // namespace rl::sdk::sorel

namespace rl {

class MarloMobileAdsRewardedVideoAd : public Component {
public:
    void Start() override;
    void OnDestroy() override;

    void RewardedVideoCalling();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const sdk::sorel::AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const sdk::sorel::Reward& args);
    void HandleRewardBasedVideoLeftApplication();

    static constexpr int kRewardCoins = 200;

private:
    friend struct MarloMobileAdsRewardedVideoAdReflection;
    void InitializeIds();
    void RequestRewardedVideo();
    void subscribe();
    void unsubscribe();

    std::shared_ptr<sdk::sorel::RewardBasedVideoAd> rewardBasedVideo;
    std::string adUnitIdRewardedVideo;
};

} // namespace rl
