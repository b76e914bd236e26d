#include "frontend/chain_switch.hpp"

#include "ads/ad_initializer.hpp"

#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl {

// An unknown set leaves the player where they are (the scene manager logs it).
void ChainSwitch::SwitchChain(std::string set) {
    SceneManager& scenes = SceneManager::of(world());
    if (!scenes.setChain(set)) return;
    // The banner belongs to the screen that put it up: the points tour's screens show none, and the
    // money tour's main menu puts its own back up.
    if (AdInitializer::BannerInUse()) AdInitializer::HideBannerView();
    scenes.LoadScene(scenes.firstScene());
}

static const Registrar<ChainSwitch> reg("ChainSwitch", [](TypeBuilder<ChainSwitch>& t) {
    t.method("SwitchChain", &ChainSwitch::SwitchChain);
});

} // namespace rl
