/*
 * Carries scene changes through a loading scene: LoadLevel saves the target's name and opens that
 * scene, while progressLoader loads a named scene and reports its progress frame by frame.
 */
#include "frontend/money/orvo_application.hpp"

#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void OrvoApplication::LoadLevel(const std::string& name) {
    // The name is stored before the loading scene is requested, so it is already there when that
    // scene starts.
    PlayerPrefs::SetString(keys::OrvoSceneToLoadName, name);
    SceneManager::of(*World::current()).LoadScene("OrvoInGameLoading");
}

std::string loaderPercentText(float fraction) {
    return fmt::num(fraction * 100.0f) + "%";
}

Routine progressLoader(World& world, std::string sceneName, Ref<GameObject> screen, Ref<Slider> bar,
                       Ref<Text> percentText) {
    SceneManager& scenes = SceneManager::of(world);
    // A name that is no scene of the game would leave the player watching a spinner for ever: go
    // to the main menu instead.
    if (!scenes.hasScene(sceneName)) {
        // Logs the wrong name before it is replaced by the fallback.
        log::error("loading: no scene \"" + sceneName + "\"; going to the main menu");
        sceneName = "MainMenu";
    }
    std::shared_ptr<AsyncOperation> load = scenes.LoadSceneAsync(sceneName);
    if (GameObject* s = screen.get()) s->SetActive(true);
    while (!load->isDone()) {
        const float v = loaderFraction(load->progress());
        if (Slider* b = bar.get()) b->value = v;
        if (Text* t = percentText.get()) t->text = loaderPercentText(v);
        // Hands control back until the next frame. The widgets are fetched and checked again on
        // each pass, so a missing one is skipped.
        co_await NextFrame{};
    }
}

void spinIndicator(float& z, GameObject* indicator) {
    // The caller keeps z between calls. Each call turns by 10 degrees, so 36 calls make a full
    // turn.
    z -= 10;
    if (indicator) indicator->transform().setLocalEulerAngles(Vec3(0, 0, z));
}

} // namespace rl
