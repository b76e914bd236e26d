/*
 * Gives a button two ways to a named scene: directly through the scene manager of its own world,
 * or through OrvoApplication's loading screen.
 */
#include "frontend/scene_button.hpp"

#include "frontend/money/orvo_application.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl {

void SceneButton::LoadDirect(std::string sceneName) {
    SceneManager::of(world()).LoadScene(sceneName);
}
void SceneButton::LoadWithLoadingScreen(std::string sceneName) {
    OrvoApplication::LoadLevel(sceneName);
}

// A button's scene data refers to these methods by name.
static const Registrar<SceneButton> reg("SceneButton", [](TypeBuilder<SceneButton>& t) {
    t.method("LoadDirect", &SceneButton::LoadDirect);
    t.method("LoadWithLoadingScreen", &SceneButton::LoadWithLoadingScreen);
});

} // namespace rl
