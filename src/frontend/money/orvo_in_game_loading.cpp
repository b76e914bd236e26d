/*
 * Runs the loading screen as a component: Start restores the time scale and launches the shared
 * progressLoader coroutine, while Update turns the spinner on its own. The scene name is read from
 * PlayerPrefs when loading begins, so it must be stored before this screen starts.
 */
#include "frontend/money/orvo_in_game_loading.hpp"

#include "frontend/money/orvo_application.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

void OrvoInGameLoading::Start() {
    Time::setTimeScale(1); // a paused game must not freeze its own loading screen
    StartLoading();
}

void OrvoInGameLoading::StartLoading() {
    StartCoroutine(progressLoader(world(), PlayerPrefs::GetString(keys::OrvoSceneToLoadName), LoadingScreen,
                                  slider, ProgressText));
}

void OrvoInGameLoading::Update() {
    // The indicator reference may be unset; the shared step then gets a null object and still
    // receives z by reference.
    spinIndicator(z, LoadingIndicator ? &LoadingIndicator->gameObject() : nullptr);
}

static const Registrar<OrvoInGameLoading> reg("OrvoInGameLoading", [](TypeBuilder<OrvoInGameLoading>& t) {
    t.field("LoadingIndicator", &OrvoInGameLoading::LoadingIndicator);
    t.field("LoadingScreen", &OrvoInGameLoading::LoadingScreen);
    t.field("slider", &OrvoInGameLoading::slider);
    t.field("ProgressText", &OrvoInGameLoading::ProgressText);
    t.kept("z", &OrvoInGameLoading::z);
    t.method("StartLoading", &OrvoInGameLoading::StartLoading);
});

} // namespace rl
