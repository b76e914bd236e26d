/*
 * Drives the start screen from two independent timers set in Awake: one requests an ad, the other
 * hands SceneToLoad to the progressLoader coroutine. Update turns the spinner from the first
 * frame, before the load has begun. Only the ad timer depends on the connection check.
 */
#include "frontend/money/orvo_start_loading.hpp"

#include "ads/ad_initializer.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void OrvoStartLoading::Awake() {
    if (screen::internetReachable(world())) {
        Invoke(
            "LoadGameStartAd", [this] { LoadGameStartAd(); }, 4.0f);
    } else if (Text* t = UserMessage.get()) {
        // The text reference is optional, and an offline start without it goes on silently.
        t->text = "Please Check Your Internet Connection !";
    }
    // Queued online and offline alike, so a missing connection changes the message but not the
    // load. With the default delay of 1.0 the load begins after 1.2 s.
    Invoke(
        "StartLoading", [this] { StartLoading(); }, DelayTimeToLoadScene + 0.2f);
}

void OrvoStartLoading::StartLoading() {
    StartCoroutine(progressLoader(world(), SceneToLoad, LoadingScreen, slider, ProgressText));
}

void OrvoStartLoading::LoadGameStartAd() {
    AdInitializer::ShowSorelIntestetial();
}

void OrvoStartLoading::Update() {
    spinIndicator(z, LoadingIndicator ? &LoadingIndicator->gameObject() : nullptr);
}

static const Registrar<OrvoStartLoading> reg("OrvoStartLoading", [](TypeBuilder<OrvoStartLoading>& t) {
    t.field("SceneToLoad", &OrvoStartLoading::SceneToLoad);
    t.field("DelayTimeToLoadScene", &OrvoStartLoading::DelayTimeToLoadScene);
    t.field("LoadingIndicator", &OrvoStartLoading::LoadingIndicator);
    t.field("UserMessage", &OrvoStartLoading::UserMessage);
    t.field("LoadingScreen", &OrvoStartLoading::LoadingScreen);
    t.field("slider", &OrvoStartLoading::slider);
    t.field("ProgressText", &OrvoStartLoading::ProgressText);
    t.kept("z", &OrvoStartLoading::z);
    t.method("StartLoading", &OrvoStartLoading::StartLoading);
    t.method("LoadGameStartAd", &OrvoStartLoading::LoadGameStartAd);
});

} // namespace rl
