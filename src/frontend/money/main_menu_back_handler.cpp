/*
 * Start checks the connection once and, if it is reachable, schedules the banner choice; without a
 * connection the choice is only logged as skipped, with no retry here. Update separately polls for
 * the escape key and quits.
 */
#include "frontend/money/main_menu_back_handler.hpp"

#include "ads/ad_initializer.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void MainMenuBackHandler::Start() {
    if (screen::internetReachable(world())) {
        // Applies the banner choice a tenth of a second after Start rather than within it.
        Invoke(
            "ShowingBannerStatus", [this] { ShowingBannerStatus(); }, 0.1f);
    } else {
        log::info("Please Check Your Internet Connection !");
    }
}

void MainMenuBackHandler::Update() {
    if (Input::GetKeyDown("escape")) screen::quit(world());
}

void MainMenuBackHandler::ShowingBannerStatus() {
    screen::applyBannerChoice(ShowBannerInThisScene);
}

static const Registrar<MainMenuBackHandler>
    reg("MainMenuBackHandler", [](TypeBuilder<MainMenuBackHandler>& t) {
        t.field("ShowBannerInThisScene", &MainMenuBackHandler::ShowBannerInThisScene);
        t.method("ShowingBannerStatus", &MainMenuBackHandler::ShowingBannerStatus);
    });

} // namespace rl
