/*
 * Sends the ad test screen's name through OrvoApplication::LoadLevel, so the change passes by way
 * of the loading scene rather than loading it directly.
 */
#include "frontend/money/main_menu_handler.hpp"

#include "frontend/money/orvo_application.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void MainMenuHandler::LoadAdsTestSceneWithLoadingScreen() {
    OrvoApplication::LoadLevel("AdsTestScene");
}

static const Registrar<MainMenuHandler> reg("MainMenuHandler", [](TypeBuilder<MainMenuHandler>& t) {
    t.method("LoadAdsTestSceneWithLoadingScreen", &MainMenuHandler::LoadAdsTestSceneWithLoadingScreen);
});

} // namespace rl
