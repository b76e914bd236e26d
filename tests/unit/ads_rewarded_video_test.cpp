// The first network's rewarded-video button: loads at start, shows, pays 200 once, falls back to
// the second network; and the dialogue that offers it.
#include "ads/marlo_mobile_ads_rewarded_video_ad.hpp"
#include "ads/rewarded_video_dialogue_controller.hpp"
#include "ads_fixture.hpp"

using namespace rl;
using rl::sdk::AdFormat;
using rl::sdk::Readiness;
using rl::sdk::SecondPlacement;

namespace {

// Drives a rewarded-video button against simulated ad networks and judges it by the money paid,
// the log lines and the ads shown. The tests that show a video call warm() first, which starts the
// manager and sets the mark, then startButton(), then let a second pass so the load result arrives
// before the press. Outcomes of the networks are set before warm() so that they already hold for
// the first request. After a press, finish() or close() ends the video and another second lets the
// reward and close events come through.
class RewardedVideo : public test::AdsWorld {
protected:
    MarloMobileAdsRewardedVideoAd& startButton(const std::string& name = "Reward") {
        auto& b = world.CreateGameObject(name).AddComponent<MarloMobileAdsRewardedVideoAd>();
        // The component starts within this frame; callers still advance time themselves before
        // they expect a load result.
        frames(1);
        return b;
    }
    void warm() {
        startManager();
        seconds(1);
        // The mark comes last, so that anything shown in the manager's first second stays out of
        // shownSinceMark().
        markNow();
    }
};

TEST_F(RewardedVideo, AWatchedVideoPaysExactly200WhateverTheNetworkReports) {
    warm();
    MarloMobileAdsRewardedVideoAd& button = startButton();
    seconds(1);
    EXPECT_EQ(logged("HandleRewardBasedVideoLoaded event received"), 1u);
    button.RewardedVideoCalling();
    EXPECT_EQ(net().shownSinceMark(), std::vector<AdFormat>{AdFormat::FirstRewarded});
    frames(1);
    EXPECT_EQ(logged("HandleRewardBasedVideoOpened event received"), 1u);
    EXPECT_EQ(logged("HandleRewardBasedVideoStarted event received"), 1u);
    // finish() ends the video as watched, where close() in a later test ends it without a reward.
    // The network reports 10 coins here, yet 200 are paid.
    ASSERT_TRUE(net().finish());
    seconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 200);
    EXPECT_EQ(logged("HandleRewardBasedVideoRewarded event received for 10 coins"), 1u);
    EXPECT_EQ(logged("HandleRewardBasedVideoClosed event received"), 1u);
    // No shop open: logged, and the next video loads all the same.
    EXPECT_EQ(logged("Error !"), 1u);
    EXPECT_EQ(logged("HandleRewardBasedVideoLoaded event received"), 2u);
}

TEST_F(RewardedVideo, ButtonsOfEarlierScenesDoNotPayAgain) {
    warm();
    GameObject& a = world.CreateGameObject("A");
    a.AddComponent<MarloMobileAdsRewardedVideoAd>();
    frames(1);
    // A reward handler still attached for A, or one for each of B and C, would pay more than once:
    // 400 or 600 instead of 200.
    world.Destroy(&a); // the scene that carried it is gone
    frames(1);
    startButton("B");
    MarloMobileAdsRewardedVideoAd& c = startButton("C"); // two buttons on one screen
    seconds(1);
    c.RewardedVideoCalling();
    ASSERT_TRUE(net().finish());
    seconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 200);
}

TEST_F(RewardedVideo, ClosedBeforeTheRewardPaysNothingAndRequestsNothing) {
    warm();
    MarloMobileAdsRewardedVideoAd& button = startButton();
    seconds(1);
    button.RewardedVideoCalling();
    // Only one load is logged in this test, against two after a watched video: the reward, not the
    // close, leads to the next request.
    ASSERT_TRUE(net().close());
    seconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 0);
    EXPECT_EQ(logged("HandleRewardBasedVideoLoaded event received"), 1u) << "no new request after a close";
}

TEST_F(RewardedVideo, NothingLoadedAnywhereShowsNothingAndRequestsAgain) {
    net().setFirstOutcome(sdk::FirstFormat::Rewarded, false);
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Unready);
    warm();
    MarloMobileAdsRewardedVideoAd& button = startButton();
    seconds(1);
    EXPECT_EQ(logged("HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 1u);
    // Switched on only after the first request has failed, so the single load logged below can
    // come only from the request made by the press.
    net().setFirstOutcome(sdk::FirstFormat::Rewarded, true);
    button.RewardedVideoCalling();
    EXPECT_EQ(logged("Reward based video ad is not ready yet"), 1u);
    EXPECT_TRUE(net().shownSinceMark().empty());
    seconds(1);
    EXPECT_EQ(logged("HandleRewardBasedVideoLoaded event received"), 1u) << "the press asked for a new video";
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 0);
}

TEST_F(RewardedVideo, FallsBackOnTheSecondNetworkWhichPaysTheSame) {
    net().setFirstOutcome(sdk::FirstFormat::Rewarded, false);
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Ready);
    warm();
    MarloMobileAdsRewardedVideoAd& button = startButton();
    seconds(1);
    button.RewardedVideoCalling();
    EXPECT_EQ(net().shownSinceMark(), std::vector<AdFormat>{AdFormat::SecondRewarded});
    ASSERT_TRUE(net().finish());
    seconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 200);
}

TEST_F(RewardedVideo, WithoutNetworkAtStartNothingIsRequested) {
    // Set before the button exists, because the connection is checked when it starts.
    device().setNetworkOverride(false);
    startButton();
    seconds(1);
    EXPECT_EQ(logged("Please Check Your Internet Connection !"), 1u);
    EXPECT_EQ(logged("HandleRewardBasedVideo"), 0u);
}

TEST_F(RewardedVideo, DialogueOpensAndCloses) {
    GameObject& dialogue = world.CreateGameObject("Dialogue");
    // Starts hidden, so that only the click can account for the dialogue being active.
    dialogue.SetActive(false);
    auto& c = world.CreateGameObject("Controller").AddComponent<RewardedVideoDialogueController>();
    c.RewardedVideoDialogue = &dialogue;
    c.WatchVideoButtonOnClick();
    EXPECT_TRUE(dialogue.activeSelf());
    c.CancelWatchVideoDialogueButtonOnClick();
    EXPECT_FALSE(dialogue.activeSelf());
}

} // namespace
