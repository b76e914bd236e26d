/*
 * Sends the back button of the ad test screen to AdViewScene through the shared screen loader, and
 * registers the handler by name.
 */
#include "ads/ads_test_scene_handler.hpp"

#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void AdsTestSceneHandler::BackButtonPressed() {
    screen::loadDirect("AdViewScene");
}

static const Registrar<AdsTestSceneHandler>
    reg("AdsTestSceneHandler", [](TypeBuilder<AdsTestSceneHandler>& t) {
        t.method("BackButtonPressed", &AdsTestSceneHandler::BackButtonPressed);
    });

} // namespace rl
