/*
 * Holds the splash scene for three seconds in a coroutine, then loads MainMenu.
 */
#include "frontend/money/splash.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl {

void Splash::Start() {
    // The world is a parameter because a capture would live in the temporary lambda, which is gone
    // before the wait ends.
    StartCoroutine([](World& world) -> Routine {
        co_await WaitForSeconds{3};
        SceneManager::of(world).LoadScene("MainMenu");
    }(world()));
}

static const Registrar<Splash> reg("Splash", [](TypeBuilder<Splash>&) {});

} // namespace rl
