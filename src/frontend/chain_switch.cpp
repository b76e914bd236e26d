#include "frontend/chain_switch.hpp"

#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl {

// An unknown set leaves the player where they are (the scene manager logs it).
void ChainSwitch::SwitchChain(std::string set) {
    SceneManager& scenes = SceneManager::of(world());
    if (!scenes.setChain(set)) return;
    scenes.LoadScene(scenes.firstScene());
}

static const Registrar<ChainSwitch> reg("ChainSwitch", [](TypeBuilder<ChainSwitch>& t) {
    t.method("SwitchChain", &ChainSwitch::SwitchChain);
});

} // namespace rl
