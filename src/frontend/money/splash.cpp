#include "frontend/money/splash.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/scene_flow.hpp"

namespace rl {

void Splash::Start() {
    StartCoroutine([]() -> Routine {
        co_await WaitForSeconds{3};
        flow::loadNow("MainMenu");
    }());
}

static const Registrar<Splash> reg("Splash", [](TypeBuilder<Splash>&) {});

} // namespace rl
