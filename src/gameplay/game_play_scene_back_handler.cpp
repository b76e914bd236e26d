#include "gameplay/game_play_scene_back_handler.hpp"

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void GamePlaySceneBackHandler::Start() {
    Invoke(
        "ShowingBannerStatus", [this] { ShowingBannerStatus(); }, 0.1f);
}

void GamePlaySceneBackHandler::Update() {
    if (!Input::GetKeyDown("escape")) return;
    log::info("GamePlay Back");
    screen::loadDirect(BackSceneName);
    log::info("GamePlay Back 2");
}

void GamePlaySceneBackHandler::ShowingBannerStatus() {
    screen::applyBannerChoice(ShowBannerInThisScene);
}

static const Registrar<GamePlaySceneBackHandler>
    reg("GamePlaySceneBackHandler", [](TypeBuilder<GamePlaySceneBackHandler>& t) {
        t.field("BackSceneName", &GamePlaySceneBackHandler::BackSceneName);
        t.field("ShowBannerInThisScene", &GamePlaySceneBackHandler::ShowBannerInThisScene);
        t.method("ShowingBannerStatus", &GamePlaySceneBackHandler::ShowingBannerStatus);
    });

} // namespace rl
