#pragma once
// The game's single entry point to advertising: starts both ad networks once per run, keeps a
// first-network interstitial loading or loaded, runs the five placements with their alternation
// keys, the banners of both networks, the second network's coin-paying rewarded video, and the
// store and social links.
//
// The operations are class-wide so any component can call them without holding the manager;
// placement and banner operations have instance twins (...NonStatic) for scene buttons. Every
// operation returns at once and never throws: errors of the networks are logged after a fixed
// prefix and the game goes on.
#include <functional>
#include <memory>
#include <string>

#include "ads/brand.hpp"
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"

namespace rl::sdk::sorel {
class InterstitialAd;
class BannerView;
} // namespace rl::sdk::sorel

namespace rl::sdk::corva {
enum class ShowResult;
}

namespace rl {

class AdInitializer : public Component {
public:
    AdInitializer();

    void Start() override;

    // ---- placements (alternating between the first network's interstitial and the second's video)
    static void ShowGameFaillScreenAdd();
    static void ShowGameCompleteScreenAdd();
    static void ShowGamePausedAdd();
    static void ShowGamePlayStartAdd();
    static void ShowBackToMainMenuScreenAdd(); // shares the gameplay start's turn
    void ShowGameFaillScreenAddNonStatic() { ShowGameFaillScreenAdd(); }
    void ShowGameCompleteScreenAddNonStatic() { ShowGameCompleteScreenAdd(); }
    void ShowGamePausedAddNonStatic() { ShowGamePausedAdd(); }
    void ShowGamePlayStartAddNonStatic() { ShowGamePlayStartAdd(); }
    void ShowBackToMainMenuScreenAddNonStatic() { ShowBackToMainMenuScreenAdd(); }

    // ---- direct ad operations
    static void ShowSorelIntestetial();
    static void ShowCorvaAds();
    static void ShowRandomIntertetial();
    static void ShowCorvaAdIncentivized();
    // Answers `onVideoPlayed` exactly once: yes for a finished video, no otherwise.
    static void ShowCorvaAdIncentivized(std::function<void(bool)> onVideoPlayed);
    static void HandleShowResult(sdk::corva::ShowResult result);
    static void ShowBrisa() {}
    static void ShowBrisaRewardedVideo() {}

    // ---- banners
    static void ShowBannerView();
    static void HideBannerView();
    static void ShowBannerViewTopRightCorner();
    // A banner is up, or loaded on its way up: a full-screen panel that takes it down while it is
    // read (the options, the help) puts it back when it closes.
    [[nodiscard]] static bool BannerInUse();
    void CreateAndLoadAdUnitBanner();
    static void StartGamePlay();
    void ShowBannerViewNonStatic() { ShowBannerView(); }
    void HideBannerViewNonStatic() { HideBannerView(); }
    void ShowBannerViewTopRightCornerNonStatic() { ShowBannerViewTopRightCorner(); }
    static void ShowCorvaBannerAd();
    static void ShowCorvaBannerAd2();
    static void CorvaBannerIsSuccessFullyShown();
    static void CorvaBannerIsFailedToShown();

    // ---- interstitial life cycle
    void CreateAndLoadInterstitial();

    // ---- store and social links
    static void MoreAppsButtonPress();
    static void RateUsButtonPress();
    static void FBButtonClick();
    static void TwitterButtonClick();
    static void YoutubeButtonClick() {}
    static void GPlusButtonClick() {}
    static void PrivacyPolicyButtonClick();
    static std::string GetbundleIdentifier();
    static std::string GetbundleVersion();
    static std::string GetproductName();
    // The addresses the link operations open (empty: none for that brand).
    static std::string moreAppsUrl(Brand brand);
    static std::string rateUsUrl();
    static std::string privacyPolicyUrl(Brand brand);

    // ---- class-wide state, kept for the whole run
    static Brand ApplicationUploadBrand;
    static std::string MORE_APPS_URL_Orvo;
    static std::string MORE_APPS_URL_Orvo1;
    static std::string MORE_APPS_URL_Orvo4;
    static std::string MORE_APPS_URL_Orvo3;
    static std::string MORE_APPS_URL_Orvo2;
    static std::string MORE_APPS_URL_Orvo5;
    static std::shared_ptr<sdk::sorel::InterstitialAd> interstitial;
    static std::shared_ptr<sdk::sorel::BannerView> bannerView_BottomRight; // never used
    static std::shared_ptr<sdk::sorel::BannerView> bannerView2;            // never used
    static std::shared_ptr<sdk::sorel::BannerView> bannerView_TopRight;    // never used
    static std::shared_ptr<sdk::sorel::BannerView> bannerView_TopLeft;
    static Ref<AdInitializer> intance;
    // Fills the link fields from the settings the first time the class is used.
    static void ensureLinks();
    // Back to a fresh run (tests).
    static void resetStatics();
    [[nodiscard]] static bool isInitialized() { return initialized; }

private:
    static void destroyBanner();
    friend struct AdInitializerReflection;
    void InitializeIds();
    Routine LoadBannerWhenReady();
    Routine ShowBannerWhenReady();
    void CallForNonStaticCorvaBanner();
    static void placement(const char* key);
    static void createAndLoadInterstitial(const std::string& adUnitId);
    static void createAndLoadBanner(const std::string& adUnitId);
    static void startShowBannerWhenReady(const char* errorPrefix);

    static bool initialized;
    static bool linksReady;
    // The identifiers of the manager that started last; they stay readable after its scene is gone.
    static std::string lastAdUnitId;
    static std::string lastAdUnitIdIntestetial;

    std::string QUILL_API_ANDROID;
    std::string QUILL_API_IOS;
    std::string CORVA_ADS;
    std::string CORVA_PROJECT_ID;
    std::string Sorel_PROJECT_ID;
    std::string placementId = "Banner";
    std::string adUnitId;
    std::string adUnitIdIntestetial;
};

} // namespace rl
