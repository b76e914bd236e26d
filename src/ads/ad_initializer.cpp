/*
 * Runs the game's advertising over two networks that stand in for each other. Start copies the
 * identifiers from the settings, then, when online and not yet initialised, brings up both
 * networks and loads a first interstitial. The operations that show ads are mostly static and work
 * on class-wide state: the current interstitial, the top-left banner, the manager started last and
 * its ad unit identifiers. An interstitial that fails to load hands over to the second network's
 * ad, and a second network that is not ready hands back to the interstitial. Banners follow a
 * similar path, except that the second network's banner is awaited by a routine, which needs a
 * running manager.
 */
#include "ads/ad_initializer.hpp"

#include <exception>
#include <random>

#include "ads/orvo_settings.hpp"
#include "ads/shop_refresh.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/ad_networks.hpp"
#include "platform/sdk/corva_ads.hpp"
#include "platform/sdk/device.hpp"
#include "platform/sdk/sorel_ads.hpp"
#include "progress/keys.hpp"

namespace rl {

namespace corva = sdk::corva;
namespace sorel = sdk::sorel;

namespace {
constexpr const char* kNoNetwork = "Error. Check internet connection! +%%%%%%%%%%%%%";
// Credited by HandleShowResult for a finished video. The overload of ShowCorvaAdIncentivized that
// takes a callback adds no coins itself; there the reward is up to the caller.
constexpr int kRewardCoins = 200;
// Pause between two readiness checks in both banner routines: a placement that becomes ready just
// after a check is noticed about half a second later.
constexpr float kReadyPollSeconds = 0.5f;

void logError(const char* prefix, const std::string& what) {
    log::error(std::string(prefix) + " " + what);
}

// Having no current device counts as being offline, so callers need no null check of their own.
bool online() {
    sdk::Device* d = sdk::Device::current();
    return d != nullptr && d->networkReachable();
}

// Readiness asked from a wait routine, which must not throw.
bool placementReadyNoThrow(const std::string& placement) {
    // An exception counts as "not ready yet", so the waiting routine simply asks again at its next
    // poll instead of ending.
    try {
        return corva::Advertisement::IsReady(placement);
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

Brand AdInitializer::ApplicationUploadBrand = Brand::Orvo;
std::string AdInitializer::MORE_APPS_URL_Orvo;
std::string AdInitializer::MORE_APPS_URL_Orvo1;
std::string AdInitializer::MORE_APPS_URL_Orvo4;
std::string AdInitializer::MORE_APPS_URL_Orvo3;
std::string AdInitializer::MORE_APPS_URL_Orvo2;
std::string AdInitializer::MORE_APPS_URL_Orvo5;
// The event handlers hold weak pointers to the ads and banners, so these class-wide pointers are
// the owning references on this side.
std::shared_ptr<sorel::InterstitialAd> AdInitializer::interstitial;
std::shared_ptr<sorel::BannerView> AdInitializer::bannerView_BottomRight;
std::shared_ptr<sorel::BannerView> AdInitializer::bannerView2;
std::shared_ptr<sorel::BannerView> AdInitializer::bannerView_TopRight;
std::shared_ptr<sorel::BannerView> AdInitializer::bannerView_TopLeft;
Ref<AdInitializer> AdInitializer::intance;
bool AdInitializer::initialized = false;
bool AdInitializer::linksReady = false;
std::string AdInitializer::lastAdUnitId;
std::string AdInitializer::lastAdUnitIdIntestetial;

// These two are read at construction; the other identifiers stay empty until Start calls
// InitializeIds.
AdInitializer::AdInitializer()
    : QUILL_API_ANDROID(OrvoSettings::getQUILL_API_ANDROID()),
      QUILL_API_IOS(OrvoSettings::getQUILL_API_IOS()) {}

// Clearing `initialized` lets the next Start bring the networks up again. The ads are let go by
// dropping the references, without a call to Destroy. The placements' turns live in the
// preferences and are not touched here.
void AdInitializer::resetStatics() {
    ApplicationUploadBrand = Brand::Orvo;
    interstitial.reset();
    bannerView_BottomRight.reset();
    bannerView2.reset();
    bannerView_TopRight.reset();
    bannerView_TopLeft.reset();
    intance.reset();
    initialized = false;
    linksReady = false;
    for (std::string* s :
         {&MORE_APPS_URL_Orvo, &MORE_APPS_URL_Orvo1, &MORE_APPS_URL_Orvo4, &MORE_APPS_URL_Orvo3,
          &MORE_APPS_URL_Orvo2, &MORE_APPS_URL_Orvo5, &lastAdUnitId, &lastAdUnitIdIntestetial})
        s->clear();
}

// ---------------------------------------------------------------- initialisation

void AdInitializer::Start() {
    // Set before the early returns below, so the static banner operations have a manager to run
    // their routine on even if this Start goes no further. A manager that starts later takes over
    // from an earlier one.
    intance = this;
    if (sdk::Device* d = sdk::Device::current()) d->setSleepTimeout(sdk::Device::kNeverSleep);
    // Must come before the online and `initialized` checks: static operations read the class-wide
    // copies of the identifiers, also after a Start that returned early.
    InitializeIds();
    ensureLinks();
    // Leaving here keeps `initialized` false, so the Start of a later manager tries again once
    // there is a connection.
    if (!online()) {
        log::info(kNoNetwork);
        return;
    }
    // A second manager in the same run has by now refreshed the identifiers and `intance`, but
    // neither initialises the networks again nor replaces the interstitial.
    if (initialized) return;
    try {
        sorel::MobileAds::Initialize(Sorel_PROJECT_ID);
        // Set only after Initialize has returned: if that call throws, the flag stays false and a
        // later Start repeats the attempt.
        initialized = true;
        // Catches and logs its own errors, so a failure to create the interstitial does not keep
        // the second network from starting.
        CreateAndLoadInterstitial();
        log::info("Initializing Ads");
        corva::Advertisement::Initialize(CORVA_ADS, false);
        StartCoroutine(LoadBannerWhenReady());
        log::info("Registring corva analytics with " + CORVA_PROJECT_ID);
    } catch (const std::exception& e) {
        logError("Error Initializing Ads", e.what());
    }
}

void AdInitializer::InitializeIds() {
    // The Android identifiers serve every platform this game is built for.
    CORVA_ADS = OrvoSettings::getCORVA_ADS_ANDROID();
    CORVA_PROJECT_ID = OrvoSettings::getCORVA_PROJECT_ID_ANDROID();
    Sorel_PROJECT_ID = OrvoSettings::getSOREL_PROJECT_ID_ANDROID();
    adUnitId = OrvoSettings::getAD_UNIT_ID_ANDROID();
    adUnitIdIntestetial = OrvoSettings::getAD_UNIT_ID_INTERSTETIAL_ANDROID();
    ApplicationUploadBrand = OrvoSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID();
    // Static operations have no instance to read from, so the two ad unit identifiers are also
    // kept class-wide.
    lastAdUnitId = adUnitId;
    lastAdUnitIdIntestetial = adUnitIdIntestetial;
}

// Checks at once and then at every poll interval, with no limit on the wait. It only sets the
// banner's position and shows nothing; ShowBannerWhenReady is the routine that goes on to show it.
Routine AdInitializer::LoadBannerWhenReady() {
    while (!placementReadyNoThrow(placementId))
        co_await WaitForSeconds{kReadyPollSeconds};
    try {
        corva::Advertisement::Banner::SetPosition(corva::BannerPosition::TopLeft);
    } catch (const std::exception& e) {
        logError("Error Initializing Ads", e.what());
    }
}

// ---------------------------------------------------------------- interstitial

void AdInitializer::CreateAndLoadInterstitial() {
    createAndLoadInterstitial(adUnitIdIntestetial);
}

// Creates the ad, stores it, subscribes to its events and only then asks for the load. In that
// order an event raised during LoadAd already finds its handlers in place and the ad in
// `interstitial`.
void AdInitializer::createAndLoadInterstitial(const std::string& unitId) {
    try {
        auto ad = sorel::InterstitialAd::Create(unitId);
        interstitial = ad;
        // The handler is stored inside the ad itself; capturing the shared pointer there would
        // form a cycle and the ad would never be freed.
        std::weak_ptr<sorel::InterstitialAd> weak = ad;
        ad->OnAdClosed.subscribe([weak, unitId] {
            try {
                // The ad that closed is released; a fresh one loads unless a newer one already is.
                auto closed = weak.lock();
                if (closed) closed->Destroy();
                // For example, if ad A closes while `interstitial` still holds A, a new load
                // starts with the same unit; if B has already taken A's place, A is destroyed and
                // B is left alone.
                if (!interstitial || interstitial == closed) createAndLoadInterstitial(unitId);
            } catch (const std::exception& e) {
                logError("Error !", e.what());
            }
        });
        // Nothing to do on load: the ad waits in `interstitial` until ShowSorelIntestetial shows
        // it.
        ad->OnAdLoaded.subscribe([] {});
        ad->OnAdFailedToLoad.subscribe([](const sorel::AdFailedToLoadEventArgs&) { ShowCorvaAds(); });
        ad->LoadAd(sorel::AdRequest{});
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

// Shows the interstitial only if it has finished loading. Otherwise this call shows nothing from
// this network and starts a new load, which a later call can show.
void AdInitializer::ShowSorelIntestetial() {
    try {
        // Thrown only to reach the log in the handler below; with no interstitial at all, no load
        // is started here.
        if (!interstitial) throw sdk::AdError("no interstitial: the ad networks were never initialised");
        if (interstitial->IsLoaded()) {
            interstitial->Show();
        } else {
            log::info("Interstitial is not ready!");
            createAndLoadInterstitial(lastAdUnitIdIntestetial);
        }
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

// Prefers the second network and falls back to the interstitial. If that is not loaded either,
// ShowSorelIntestetial starts a load and nothing is shown this time.
void AdInitializer::ShowCorvaAds() {
    try {
        log::info("Trying To Show Corva Ads");
        if (corva::Advertisement::IsReady()) {
            log::info("Showing Corva Ads");
            corva::Advertisement::Show();
        } else {
            ShowSorelIntestetial();
        }
    } catch (const std::exception& e) {
        logError("Loging Quill", e.what());
    }
}

void AdInitializer::ShowRandomIntertetial() {
    try {
        // Static, so the generator is seeded once, on the first call, and later calls continue the
        // same sequence.
        static std::mt19937 rng{std::random_device{}()};
        std::uniform_int_distribution<int> digit(0, 9);
        // The digits 0 to 4 are five of the ten equally likely values, so each network is tried
        // first half of the time.
        if (digit(rng) <= 4)
            ShowSorelIntestetial();
        else
            ShowCorvaAds();
    } catch (const std::exception& e) {
        logError("Loging Quill", e.what());
    }
}

// ---------------------------------------------------------------- placements

void AdInitializer::placement(const char* key) {
    // The stored turn picks the network and is flipped for the next call: a stored 0 becomes 1 and
    // shows the interstitial, then the 1 becomes 0 and tries the second network. The flip is
    // written before the ad is tried, so the turn moves on even when no ad appears.
    const int turn = PlayerPrefs::GetInt(key);
    if (turn == 1) {
        PlayerPrefs::SetInt(key, 0);
        ShowCorvaAds();
    } else if (turn == 0) {
        PlayerPrefs::SetInt(key, 1);
        ShowSorelIntestetial();
    }
    // Any other value switches the placement off for good.
}

// Each of the placements down to the gameplay start has its own key, so showing an ad in one does
// not change whose turn it is in another.
void AdInitializer::ShowGameFaillScreenAdd() {
    placement(keys::AdsGameFailEvenOdd);
}
void AdInitializer::ShowGameCompleteScreenAdd() {
    placement(keys::AdGameCompleteEvenOdd);
}
void AdInitializer::ShowGamePausedAdd() {
    placement(keys::AdsGamePauseEvenOdd);
}
void AdInitializer::ShowGamePlayStartAdd() {
    placement(keys::AdsGameStartEvenOdd);
}
// If the gameplay start has just shown the interstitial, the next return to the main menu tries
// the second network, and the other way round.
void AdInitializer::ShowBackToMainMenuScreenAdd() {
    ShowGamePlayStartAdd();
}

// ---------------------------------------------------------------- rewarded video of the second network

void AdInitializer::ShowCorvaAdIncentivized() {
    try {
        // Without a ready video the call ends silently: no result is reported and no coins are
        // added.
        if (!corva::Advertisement::IsReady(corva::kRewardedPlacement)) return;
        corva::ShowOptions options;
        options.resultCallback = &AdInitializer::HandleShowResult;
        corva::Advertisement::Show(corva::kRewardedPlacement, options);
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

void AdInitializer::ShowCorvaAdIncentivized(std::function<void(bool)> onVideoPlayed) {
    // The flag is shared because `answer` is copied into the result callback, and every copy must
    // see that an answer was given. If Show reports a result and then throws, the answer(false) in
    // the handler below is ignored.
    auto answered = std::make_shared<bool>(false);
    auto answer = [cb = std::move(onVideoPlayed), answered](bool watched) {
        if (*answered) return;
        *answered = true;
        // An empty function is accepted; the answer is then dropped.
        if (cb) cb(watched);
    };
    try {
        if (!corva::Advertisement::IsReady(corva::kRewardedPlacement)) {
            answer(false);
            return;
        }
        corva::ShowOptions options;
        // Captures `answer` by value, so the callback stays valid when the result arrives after
        // this function has returned.
        options.resultCallback = [answer](corva::ShowResult r) {
            if (r == corva::ShowResult::Finished)
                answer(true);
            else if (r == corva::ShowResult::Failed || r == corva::ShowResult::Skipped)
                answer(false);
        };
        corva::Advertisement::Show(corva::kRewardedPlacement, options);
    } catch (const std::exception& e) {
        logError("Error !", e.what());
        answer(false);
    }
}

void AdInitializer::HandleShowResult(corva::ShowResult result) {
    // Failed and Skipped return from inside the switch, before the credit; Finished breaks out of
    // it to reach the credit below.
    switch (result) {
    case corva::ShowResult::Failed:
        log::error("The ad failed to be shown.");
        return;
    case corva::ShowResult::Skipped:
        log::info("The ad was skipped before reaching the end.");
        return;
    case corva::ShowResult::Finished:
        break;
    }
    try {
        // Credited before the refresh, so that an open shop has the new balance to show.
        PlayerPrefs::AddIntSaturating(keys::totalMoney, kRewardCoins);
        // The coins stay credited even when no shop is open to show them.
        if (!ads::refreshShopCoins()) {
            logError("Error!", "no carousel bike shop is open to show the new balance");
            return;
        }
        log::info("The ad was successfully shown.");
    } catch (const std::exception& e) {
        logError("Error!", e.what());
    }
}

// ---------------------------------------------------------------- banners

// Both banner operations first take down the banner in use; showing then asks for a new one.
void AdInitializer::ShowBannerView() {
    // Checked before the banner is destroyed: offline, the current banner stays instead of being
    // removed with no chance of loading another.
    if (!online()) {
        log::info(kNoNetwork);
        return;
    }
    destroyBanner();
    ShowBannerViewTopRightCorner();
}

void AdInitializer::HideBannerView() {
    if (!online()) {
        log::info(kNoNetwork);
        return;
    }
    destroyBanner();
}

bool AdInitializer::BannerInUse() {
    // destroyBanner leaves the pointer set, so a non-null pointer alone does not mean that a
    // banner is in use.
    return bannerView_TopLeft && !bannerView_TopLeft->IsDestroyed();
}

// Having no banner yet is logged, not passed on, so ShowBannerView carries on and creates the
// first one.
void AdInitializer::destroyBanner() {
    try {
        if (!bannerView_TopLeft) throw sdk::AdError("no banner yet");
        bannerView_TopLeft->Destroy();
    } catch (const std::exception& e) {
        logError("Exception Hiding Banner", e.what());
    }
}

void AdInitializer::StartGamePlay() {
    HideBannerView();
}

void AdInitializer::ShowBannerViewTopRightCorner() {
    try {
        // The identifier left by an earlier manager is enough, so a banner can still be requested
        // once `intance` is empty. The error is raised only when both are missing.
        if (!intance && lastAdUnitId.empty()) throw sdk::AdError("no ad manager has started");
        createAndLoadBanner(lastAdUnitId);
    } catch (const std::exception& e) {
        logError("Error!", e.what());
    }
}

// Uses this instance's own unit identifier, whereas the static operations use that of the manager
// started last.
void AdInitializer::CreateAndLoadAdUnitBanner() {
    createAndLoadBanner(adUnitId);
}

// Only requests the banner; it is shown from the loaded event. The new banner replaces the pointer
// without destroying the old one, so a caller that wants the old one gone does that first, as
// ShowBannerView does.
void AdInitializer::createAndLoadBanner(const std::string& unitId) {
    try {
        // Top-left, whatever the name of the operation that leads here says.
        auto banner = sorel::BannerView::Create(unitId, sorel::kBannerSize, sorel::AdPosition::TopLeft);
        bannerView_TopLeft = banner;
        std::weak_ptr<sorel::BannerView> weak = banner;
        banner->OnAdClosed.subscribe([weak] {
            if (auto b = weak.lock()) b->Destroy();
        });
        banner->OnAdLoaded.subscribe([weak] {
            try {
                // The banner may have been taken down while it was loading; without this check a
                // late loaded event would try to show a destroyed banner.
                if (auto b = weak.lock(); b && !b->IsDestroyed()) b->Show();
            } catch (const std::exception& e) {
                logError("Exception Hiding Banner", e.what());
            }
        });
        // When the load fails, the second network's banner takes over as soon as its placement is
        // ready.
        banner->OnAdFailedToLoad.subscribe([](const sorel::AdFailedToLoadEventArgs&) {
            startShowBannerWhenReady("Exception Hiding Banner");
        });
        banner->LoadAd(sorel::AdRequest{});
    } catch (const std::exception& e) {
        logError("Exception Hiding Banner", e.what());
    }
}

// A routine has to run on a component, so static code borrows the manager in `intance`; without
// one, the request is logged and dropped.
void AdInitializer::startShowBannerWhenReady(const char* errorPrefix) {
    AdInitializer* m = intance.get();
    if (m == nullptr) {
        logError(errorPrefix, "no ad manager is running to wait for the second network's banner");
        return;
    }
    m->StartCoroutine(m->ShowBannerWhenReady());
}

// Waits without a limit, then positions the banner before showing it. A failure to set the
// position is logged and does not stop the banner from being shown.
Routine AdInitializer::ShowBannerWhenReady() {
    while (!placementReadyNoThrow(placementId))
        co_await WaitForSeconds{kReadyPollSeconds};
    try {
        corva::Advertisement::Banner::SetPosition(corva::BannerPosition::TopLeft);
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
    ShowCorvaBannerAd2();
}

void AdInitializer::CallForNonStaticCorvaBanner() {
    StartCoroutine(ShowBannerWhenReady());
}

void AdInitializer::ShowCorvaBannerAd() {
    log::info("Trying To Show Corva Banner Ad");
    startShowBannerWhenReady("Loging Quill");
}

// Asks for the banner at once, without checking readiness; ShowCorvaBannerAd is the way in that
// waits first.
void AdInitializer::ShowCorvaBannerAd2() {
    try {
        corva::BannerOptions options;
        options.showCallback = &AdInitializer::CorvaBannerIsSuccessFullyShown;
        options.hideCallback = &AdInitializer::CorvaBannerIsFailedToShown;
        corva::Advertisement::Banner::Show(corva::kBannerPlacement, options);
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

void AdInitializer::CorvaBannerIsSuccessFullyShown() {
    log::info("The ad was successfully shown. ***********");
}

// Registered as the hide callback, so when the second network's banner is hidden, a new one is
// requested from the first network.
void AdInitializer::CorvaBannerIsFailedToShown() {
    try {
        ShowBannerView();
    } catch (const std::exception& e) {
        logError("Error !", e.what());
    }
}

// ---------------------------------------------------------------- registration

struct AdInitializerReflection {
    // Takes a plain integer, so that callers by name do not need the network's enum type.
    static void handleShowResult(int r) {
        AdInitializer::HandleShowResult(static_cast<corva::ShowResult>(r));
    }
    // The bare name covers two overloads; this wrapper selects the one without a callback.
    static void showIncentivized() { AdInitializer::ShowCorvaAdIncentivized(); }

    // This struct is a friend of AdInitializer, which is what allows it to take the addresses of
    // private fields such as CORVA_ADS.
    static void reflect(TypeBuilder<AdInitializer>& t) {
        using A = AdInitializer;
        t.kept("QUILL_API_ANDROID", &A::QUILL_API_ANDROID);
        t.kept("QUILL_API_IOS", &A::QUILL_API_IOS);
        t.kept("CORVA_ADS", &A::CORVA_ADS);
        t.kept("CORVA_PROJECT_ID", &A::CORVA_PROJECT_ID);
        t.kept("Sorel_PROJECT_ID", &A::Sorel_PROJECT_ID);
        t.kept("placementId", &A::placementId);
        t.kept("adUnitId", &A::adUnitId);
        t.kept("adUnitIdIntestetial", &A::adUnitIdIntestetial);
        t.staticField("ApplicationUploadBrand", &A::ApplicationUploadBrand);
        // Applies to the field registered last, so it must directly follow the line for
        // ApplicationUploadBrand; a registration put in between would receive these names instead.
        t.info().fields.back().ops.enumNames = {"Orvo", "Orvo1", "Orvo2", "Orvo3", "Orvo4", "Orvo5"};
        t.staticField("MORE_APPS_URL_Orvo", &A::MORE_APPS_URL_Orvo);
        t.staticField("MORE_APPS_URL_Orvo1", &A::MORE_APPS_URL_Orvo1);
        t.staticField("MORE_APPS_URL_Orvo4", &A::MORE_APPS_URL_Orvo4);
        t.staticField("MORE_APPS_URL_Orvo3", &A::MORE_APPS_URL_Orvo3);
        t.staticField("MORE_APPS_URL_Orvo2", &A::MORE_APPS_URL_Orvo2);
        t.staticField("MORE_APPS_URL_Orvo5", &A::MORE_APPS_URL_Orvo5);
        t.staticField("initialized", &A::initialized);
        t.staticField("intance", &A::intance);

        t.staticMethod("ShowGameFaillScreenAdd", &A::ShowGameFaillScreenAdd);
        t.staticMethod("ShowGameCompleteScreenAdd", &A::ShowGameCompleteScreenAdd);
        t.staticMethod("ShowGamePausedAdd", &A::ShowGamePausedAdd);
        t.staticMethod("ShowGamePlayStartAdd", &A::ShowGamePlayStartAdd);
        t.staticMethod("ShowBackToMainMenuScreenAdd", &A::ShowBackToMainMenuScreenAdd);
        t.method("ShowGameFaillScreenAddNonStatic", &A::ShowGameFaillScreenAddNonStatic);
        t.method("ShowGameCompleteScreenAddNonStatic", &A::ShowGameCompleteScreenAddNonStatic);
        t.method("ShowGamePausedAddNonStatic", &A::ShowGamePausedAddNonStatic);
        t.method("ShowGamePlayStartAddNonStatic", &A::ShowGamePlayStartAddNonStatic);
        t.method("ShowBackToMainMenuScreenAddNonStatic", &A::ShowBackToMainMenuScreenAddNonStatic);
        t.staticMethod("ShowSorelIntestetial", &A::ShowSorelIntestetial);
        t.staticMethod("ShowCorvaAds", &A::ShowCorvaAds);
        t.staticMethod("ShowRandomIntertetial", &A::ShowRandomIntertetial);
        t.staticMethod("ShowCorvaAdIncentivized", &showIncentivized);
        t.staticMethod("HandleShowResult", &handleShowResult); // 0 failed, 1 skipped, 2 finished
        t.staticMethod("ShowBrisa", &A::ShowBrisa);
        t.staticMethod("ShowBrisaRewardedVideo", &A::ShowBrisaRewardedVideo);
        t.staticMethod("ShowBannerView", &A::ShowBannerView);
        t.staticMethod("HideBannerView", &A::HideBannerView);
        t.staticMethod("ShowBannerViewTopRightCorner", &A::ShowBannerViewTopRightCorner);
        t.method("CreateAndLoadAdUnitBanner", &A::CreateAndLoadAdUnitBanner);
        t.staticMethod("StartGamePlay", &A::StartGamePlay);
        t.method("ShowBannerViewNonStatic", &A::ShowBannerViewNonStatic);
        t.method("HideBannerViewNonStatic", &A::HideBannerViewNonStatic);
        t.method("ShowBannerViewTopRightCornerNonStatic", &A::ShowBannerViewTopRightCornerNonStatic);
        t.staticMethod("ShowCorvaBannerAd", &A::ShowCorvaBannerAd);
        t.staticMethod("ShowCorvaBannerAd2", &A::ShowCorvaBannerAd2);
        t.staticMethod("CorvaBannerIsSuccessFullyShown", &A::CorvaBannerIsSuccessFullyShown);
        t.staticMethod("CorvaBannerIsFailedToShown", &A::CorvaBannerIsFailedToShown);
        t.method("CreateAndLoadInterstitial", &A::CreateAndLoadInterstitial);
        t.staticMethod("MoreAppsButtonPress", &A::MoreAppsButtonPress);
        t.staticMethod("RateUsButtonPress", &A::RateUsButtonPress);
        t.staticMethod("FBButtonClick", &A::FBButtonClick);
        t.staticMethod("TwitterButtonClick", &A::TwitterButtonClick);
        t.staticMethod("YoutubeButtonClick", &A::YoutubeButtonClick);
        t.staticMethod("GPlusButtonClick", &A::GPlusButtonClick);
        t.staticMethod("PrivacyPolicyButtonClick", &A::PrivacyPolicyButtonClick);
    }
};

namespace {
const Registrar<AdInitializer> reg("AdInitializer", &AdInitializerReflection::reflect);
// The value is unused; initialising it runs the lambda at program start, which hands resetStatics
// to World.
const bool g_reset = [] {
    World::addStaticReset(&AdInitializer::resetStatics);
    return true;
}();
} // namespace

} // namespace rl
