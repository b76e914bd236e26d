// The ad manager over the simulated networks: placements and their turns, fall-backs, banners,
// the network check and the second network's rewarded video.
#include <vector>

#include "ads/ad_initializer.hpp"
#include "ads_fixture.hpp"
#include "platform/sdk/corva_ads.hpp"
#include "platform/sdk/sorel_ads.hpp"

using namespace rl;
using rl::sdk::AdFormat;
using rl::sdk::Readiness;
using rl::sdk::SecondPlacement;

namespace {
constexpr const char* kNoNetwork = "Error. Check internet connection! +%%%%%%%%%%%%%";

class AdManager : public test::AdsWorld {
protected:
    // A started manager whose interstitial and second-network video have loaded.
    void startWarm() {
        startManager();
        seconds(1);
        markNow();
    }
    std::vector<AdFormat> shown() { return net().shownSinceMark(); }
    // The player leaves the ad on screen; the networks reload.
    void dismiss() {
        ASSERT_TRUE(net().finish());
        seconds(1);
        markNow();
    }
};

TEST_F(AdManager, FailingALevelThreeTimesAlternatesFirstSecondFirst) {
    startWarm();
    const std::vector<std::vector<AdFormat>> want = {
        {AdFormat::FirstInterstitial}, {AdFormat::SecondVideo}, {AdFormat::FirstInterstitial}};
    const int keys[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        AdInitializer::ShowGameFaillScreenAdd();
        EXPECT_EQ(shown(), want[static_cast<std::size_t>(i)]) << "failure " << i + 1;
        EXPECT_EQ(PlayerPrefs::GetInt("AdsGameFailEvenOdd"), keys[i]) << "failure " << i + 1;
        dismiss();
    }
}

TEST_F(AdManager, GameplayStartAndBackToMenuShareOneTurn) {
    startWarm();
    AdInitializer::ShowGamePlayStartAdd();
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::FirstInterstitial});
    dismiss();
    AdInitializer::ShowBackToMainMenuScreenAdd();
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::SecondVideo});
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGameStartEvenOdd"), 0);
    dismiss();
    AdInitializer::ShowGamePlayStartAdd();
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::FirstInterstitial});
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGameStartEvenOdd"), 1);
}

TEST_F(AdManager, EachPlacementKeepsItsOwnTurn) {
    startWarm();
    AdInitializer::ShowGameCompleteScreenAdd();
    dismiss();
    AdInitializer::ShowGamePausedAdd(); // its own first turn: the first network again
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::FirstInterstitial});
    EXPECT_EQ(PlayerPrefs::GetInt("AdGameCompleteEvenOdd"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGamePauseEvenOdd"), 1);
}

TEST_F(AdManager, AKeyHoldingAnyOtherValueNeverShows) {
    startWarm();
    PlayerPrefs::SetInt("AdsGamePauseEvenOdd", 5);
    for (int i = 0; i < 3; ++i) {
        AdInitializer::ShowGamePausedAdd();
        frames(40);
    }
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGamePauseEvenOdd"), 5);
    EXPECT_EQ(logged("Trying To Show Corva Ads") + logged("Interstitial is not ready!"), 0u);
}

TEST_F(AdManager, NothingReadyShowsNothingStartsALoadAndMovesTheTurn) {
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Unready);
    startManager(); // the first interstitial is still loading
    auto loading = AdInitializer::interstitial;
    AdInitializer::ShowGameFaillScreenAdd();
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGameFailEvenOdd"), 1);
    EXPECT_EQ(logged("Interstitial is not ready!"), 1u);
    ASSERT_TRUE(AdInitializer::interstitial);
    EXPECT_NE(AdInitializer::interstitial, loading) << "a fresh interstitial replaces the one not loaded";
    seconds(1);
    EXPECT_TRUE(AdInitializer::interstitial->IsLoaded());
    EXPECT_TRUE(net().shown().empty()) << "the new load waits for the next placement";

    // The second network's turn with nothing ready falls back to the same request.
    AdInitializer::interstitial = sdk::sorel::InterstitialAd::Create("unloaded");
    AdInitializer::ShowGameFaillScreenAdd();
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGameFailEvenOdd"), 0);
    EXPECT_EQ(logged("Trying To Show Corva Ads"), 1u);
    EXPECT_EQ(logged("Interstitial is not ready!"), 2u);
    EXPECT_TRUE(net().shown().empty());
}

TEST_F(AdManager, AFailedInterstitialLoadFallsToTheSecondNetworksVideo) {
    net().setFirstOutcome(sdk::FirstFormat::Interstitial, false);
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Ready);
    startManager();
    markNow();
    seconds(1);
    // No placement asked: the failed load alone puts the video up.
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::SecondVideo});
    EXPECT_EQ(logged("Showing Corva Ads"), 1u);
}

TEST_F(AdManager, FailedLoadsKeepAskingWhileNothingIsReady) {
    net().setFirstOutcome(sdk::FirstFormat::Interstitial, false);
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Unready);
    startManager();
    seconds(2);
    // One pass per failed load, one load every load delay: no tight loop.
    EXPECT_GE(logged("Interstitial is not ready!"), 3u);
    EXPECT_LE(logged("Interstitial is not ready!"), 5u);
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Ready);
    markNow();
    seconds(1);
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::SecondVideo});
}

TEST_F(AdManager, WithoutNetworkInitialisationAndBannersOnlyLogThenALaterManagerInitialises) {
    device().setNetworkOverride(false);
    startManager("First");
    EXPECT_EQ(logged(kNoNetwork), 1u);
    EXPECT_FALSE(AdInitializer::isInitialized());
    EXPECT_FALSE(AdInitializer::interstitial);
    AdInitializer::ShowBannerView();
    AdInitializer::HideBannerView();
    EXPECT_EQ(logged(kNoNetwork), 3u);
    EXPECT_FALSE(AdInitializer::bannerView_TopLeft);
    EXPECT_EQ(logged("Exception Hiding Banner"), 0u);

    device().setNetworkOverride(true);
    startManager("Second");
    EXPECT_TRUE(AdInitializer::isInitialized());
    EXPECT_EQ(logged("Initializing Ads"), 1u);
    EXPECT_EQ(logged("Registring corva analytics with "), 1u);
}

TEST_F(AdManager, ALaterManagerTakesOverWithoutInitialisingAgain) {
    AdInitializer& first = startManager("First");
    AdInitializer& second = startManager("Second");
    EXPECT_EQ(AdInitializer::intance.get(), &second);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(logged("Initializing Ads"), 1u);
    EXPECT_TRUE(sdk::sorel::MobileAds::IsInitialized());
    EXPECT_EQ(net().firstAppId, "sorel-app-4821-7730-1954");
    EXPECT_EQ(net().secondGameId, "1874562");
}

TEST_F(AdManager, NeverInitialisedInterstitialShowIsLoggedAsAnError) {
    AdInitializer::ShowSorelIntestetial();
    EXPECT_EQ(logged("Error !"), 1u);
    AdInitializer::ShowGameFaillScreenAdd(); // the turn moves even so
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGameFailEvenOdd"), 1);
}

TEST_F(AdManager, CallsBeforeInitialisationDoNotBringUpTheNetworks) {
    // Button handlers run while the world runs its frame systems, when none may be added.
    AdInitializer::ShowGameFaillScreenAdd();
    AdInitializer::ShowGameFaillScreenAdd();
    AdInitializer::ShowBannerView();
    AdInitializer::ShowCorvaAdIncentivized();
    AdInitializer::ShowCorvaBannerAd2();
    EXPECT_EQ(world.findService<sdk::AdNetworks>(), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("AdsGameFailEvenOdd"), 0);
}

TEST_F(AdManager, BannerShowsTopLeftAndHideWithoutNetworkLeavesIt) {
    startWarm();
    AdInitializer::ShowBannerView();
    EXPECT_EQ(logged("Exception Hiding Banner"), 1u) << "no banner to replace yet";
    seconds(1);
    ASSERT_TRUE(AdInitializer::bannerView_TopLeft);
    EXPECT_TRUE(AdInitializer::bannerView_TopLeft->IsVisible());
    EXPECT_EQ(AdInitializer::bannerView_TopLeft->position(), sdk::sorel::AdPosition::TopLeft);
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::FirstBanner});

    device().setNetworkOverride(false);
    AdInitializer::HideBannerView();
    EXPECT_TRUE(AdInitializer::bannerView_TopLeft->IsVisible());
    device().setNetworkOverride(true);
    AdInitializer::HideBannerView();
    EXPECT_FALSE(AdInitializer::bannerView_TopLeft->IsVisible());
}

TEST_F(AdManager, AFailedBannerIsReplacedByTheSecondNetworksAndBackWhenThatHides) {
    net().setFirstOutcome(sdk::FirstFormat::Banner, false);
    net().setSecondReadiness(SecondPlacement::Banner, Readiness::Ready);
    startWarm();
    AdInitializer::ShowBannerView();
    seconds(1);
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::SecondBanner});
    EXPECT_EQ(logged("The ad was successfully shown. ***********"), 1u);
    EXPECT_EQ(sdk::corva::Advertisement::Banner::position(), sdk::corva::BannerPosition::TopLeft);

    auto before = AdInitializer::bannerView_TopLeft;
    ASSERT_TRUE(net().close()); // the player closes the second network's banner
    seconds(0.2);
    EXPECT_NE(AdInitializer::bannerView_TopLeft, before) << "the first network is asked again";
}

TEST_F(AdManager, FinishedRewardedVideoPaysExactly200WithoutAShop) {
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Ready);
    startWarm();
    PlayerPrefs::SetInt("totalMoney", 50);
    AdInitializer::ShowCorvaAdIncentivized();
    EXPECT_EQ(shown(), std::vector<AdFormat>{AdFormat::SecondRewarded});
    ASSERT_TRUE(net().finish());
    seconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 250);
    EXPECT_EQ(logged("Error!"), 1u);
    EXPECT_EQ(logged("The ad was successfully shown."), 0u);
}

TEST_F(AdManager, SkippedOrFailedRewardedVideoPaysNothing) {
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Ready);
    startWarm();
    AdInitializer::ShowCorvaAdIncentivized();
    ASSERT_TRUE(net().skip());
    seconds(0.5);
    EXPECT_EQ(logged("The ad was skipped before reaching the end."), 1u);
    AdInitializer::HandleShowResult(sdk::corva::ShowResult::Failed);
    EXPECT_EQ(logged("The ad failed to be shown."), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 0);
}

TEST_F(AdManager, RewardedVideoNotReadyShowsNothing) {
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Unready);
    startWarm();
    AdInitializer::ShowCorvaAdIncentivized();
    seconds(1);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 0);
}

TEST_F(AdManager, IncentivizedWithCallbackAnswersExactlyOnce) {
    struct Case {
        Readiness ready;
        int action; // 0 none, 1 finish, 2 skip
        bool answer;
    };
    const Case cases[] = {
        {Readiness::Unready, 0, false}, {Readiness::Ready, 1, true}, {Readiness::Ready, 2, false}};
    for (const Case& c : cases) {
        World::resetStatics();
        net().setSecondReadiness(SecondPlacement::Rewarded, c.ready);
        startWarm();
        std::vector<bool> answers;
        AdInitializer::ShowCorvaAdIncentivized([&answers](bool yes) { answers.push_back(yes); });
        if (c.action == 1) {
            ASSERT_TRUE(net().finish());
        }
        if (c.action == 2) {
            ASSERT_TRUE(net().skip());
        }
        seconds(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.answer);
        EXPECT_EQ(PlayerPrefs::GetInt("totalMoney"), 0) << "the answering form pays nothing itself";
        net().close();
    }
}

} // namespace

namespace {
TEST_F(AdManager, RandomInterstitialAsksBothNetworksOverManyCalls) {
    startWarm();
    for (int i = 0; i < 100; ++i)
        AdInitializer::ShowRandomIntertetial();
    const std::size_t second = logged("Trying To Show Corva Ads");
    // Every call asks exactly one network first: the second network's calls log their attempt.
    EXPECT_GT(second, 20u);
    EXPECT_LT(second, 80u);
}
} // namespace
