#include "frontend/selection_screen_back_handler.hpp"

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void SelectionScreenBackHandler::Start() {
    Invoke(
        "ShowingBannerStatus", [this] { ShowingBannerStatus(); }, 0.1f);
}

void SelectionScreenBackHandler::Update() {
    if (!Input::GetKeyDown("escape")) return;
    log::info("selectionscene Back1 ");
    screen::loadDirect(BackSceneName);
    log::info("selectionscene Back 2");
}

void SelectionScreenBackHandler::ShowingBannerStatus() {
    screen::applyBannerChoice(ShowBannerInThisScene);
}

static const Registrar<SelectionScreenBackHandler>
    reg("SelectionScreenBackHandler", [](TypeBuilder<SelectionScreenBackHandler>& t) {
        t.field("BackSceneName", &SelectionScreenBackHandler::BackSceneName);
        t.field("ShowBannerInThisScene", &SelectionScreenBackHandler::ShowBannerInThisScene);
        t.method("ShowingBannerStatus", &SelectionScreenBackHandler::ShowingBannerStatus);
    });

} // namespace rl
