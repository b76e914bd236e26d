/*
 * Polls for the escape key each frame and asks the world's scene manager for BackSceneName,
 * logging one line on either side. Start separately schedules the banner choice, which runs once
 * after a short delay.
 */
#include "shared/scene_back_handler.hpp"

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

// The two log texts are kept as bare pointers, so they must outlive the component, as string
// literals do.
SceneBackHandler::SceneBackHandler(std::string defaultBackScene, const char* beforeLoad,
                                   const char* afterLoad)
    : BackSceneName(std::move(defaultBackScene)), beforeLoad_(beforeLoad), afterLoad_(afterLoad) {}

void SceneBackHandler::Start() {
    // ShowBannerInThisScene is read when the delayed call runs, not when it is scheduled.
    Invoke(
        "ShowingBannerStatus", [this] { ShowingBannerStatus(); }, 0.1f);
}

void SceneBackHandler::Update() {
    if (!Input::GetKeyDown("escape")) return;
    log::info(beforeLoad_);
    SceneManager::of(world()).LoadScene(BackSceneName);
    log::info(afterLoad_);
}

void SceneBackHandler::ShowingBannerStatus() {
    screen::applyBannerChoice(ShowBannerInThisScene);
}

static const Registrar<SceneBackHandler> reg("SceneBackHandler", [](TypeBuilder<SceneBackHandler>& t) {
    t.field("BackSceneName", &SceneBackHandler::BackSceneName);
    t.field("ShowBannerInThisScene", &SceneBackHandler::ShowBannerInThisScene);
    t.method("ShowingBannerStatus", &SceneBackHandler::ShowingBannerStatus);
});

} // namespace rl
