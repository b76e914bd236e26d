/*
 * Loads AdViewScene through the scene manager of this component's own world when back is pressed,
 * and registers the handler by name.
 */
#include "ads/money/ads_test_scene_handler.hpp"

#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl {

void AdsTestSceneHandler::BackButtonPressed() {
    SceneManager::of(world()).LoadScene("AdViewScene");
}

static const Registrar<AdsTestSceneHandler>
    reg("AdsTestSceneHandler", [](TypeBuilder<AdsTestSceneHandler>& t) {
        t.method("BackButtonPressed", &AdsTestSceneHandler::BackButtonPressed);
    });

} // namespace rl
