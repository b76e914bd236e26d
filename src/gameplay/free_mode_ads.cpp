/*
 * Logs a line at a fixed interval from the scene's start.
 */
#include "gameplay/free_mode_ads.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void FreeModeAds::Start() {
    // The first call comes after 0.1 s, the next at 60.1 s, then 120.1 s.
    InvokeRepeating(
        "AdsCall", [this] { AdsCall(); }, 0.1f, 60.0f);
}

void FreeModeAds::AdsCall() {
    log::info("Call*** ");
}

static const Registrar<FreeModeAds> reg("FreeModeAds", [](TypeBuilder<FreeModeAds>& t) {
    t.method("AdsCall", &FreeModeAds::AdsCall);
});

} // namespace rl
