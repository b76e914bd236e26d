/*
 * Tries the second network's banner by itself. Start initialises the network with the game id; a
 * show press starts a coroutine that polls the placement and then positions and shows the banner,
 * and a hide press takes it down. Network exceptions are caught in each step, so a failure leaves
 * the screen usable.
 */
#include "ads/money/corva_banner_ads_test.hpp"

#include <exception>

#include "ads/orvo_settings.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/corva_ads.hpp"

namespace rl {

namespace corva = sdk::corva;

namespace {
constexpr float kReadyPollSeconds = 0.5f;

void logError(const std::exception& e) {
    log::error(std::string("Error! ") + e.what());
}

// An exception counts as not ready, so an error while polling prolongs the wait instead of ending
// the coroutine.
bool readyNoThrow(const std::string& placement) {
    try {
        return corva::Advertisement::IsReady(placement);
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

// The identifier comes from the build's settings, so none is written in code.
CorvaBannerAds_Test::CorvaBannerAds_Test() : gameId(OrvoSettings::getCORVA_ADS_ANDROID()) {}

void CorvaBannerAds_Test::Start() {
    try {
        // The id is read here rather than in the constructor, so a value the scene put in the
        // field replaces the build's default.
        corva::Advertisement::Initialize(gameId, testMode);
    } catch (const std::exception& e) {
        logError(e);
    }
}

void CorvaBannerAds_Test::ShowCorvaBannerButtonOnClick() {
    StartCoroutine(showWhenReady());
}

Routine CorvaBannerAds_Test::showWhenReady() {
    // The first check comes before any wait, so a ready placement shows at once. One that becomes
    // ready after 1.2 s is noticed at the fourth check, about 1.5 s after the press.
    while (!readyNoThrow(placementId))
        co_await WaitForSeconds{kReadyPollSeconds};
    try {
        // The position is set before the banner is shown, so that it appears in its corner from
        // the start.
        corva::Advertisement::Banner::SetPosition(corva::BannerPosition::TopLeft);
        corva::Advertisement::Banner::Show(placementId);
        log::info("Corva test banner asked for at the top left");
    } catch (const std::exception& e) {
        logError(e);
    }
}

void CorvaBannerAds_Test::HideCorvaBannerButtonOnClick() {
    try {
        corva::Advertisement::Banner::Hide(false);
    } catch (const std::exception& e) {
        logError(e);
    }
}

static const Registrar<CorvaBannerAds_Test>
    reg("CorvaBannerAds_Test", [](TypeBuilder<CorvaBannerAds_Test>& t) {
        t.field("gameId", &CorvaBannerAds_Test::gameId);
        t.field("placementId", &CorvaBannerAds_Test::placementId);
        t.field("testMode", &CorvaBannerAds_Test::testMode);
        t.method("ShowCorvaBannerButtonOnClick", &CorvaBannerAds_Test::ShowCorvaBannerButtonOnClick);
        t.method("HideCorvaBannerButtonOnClick", &CorvaBannerAds_Test::HideCorvaBannerButtonOnClick);
    });

} // namespace rl
