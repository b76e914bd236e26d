#include "shared/screen_actions.hpp"

#include <algorithm>
#include <cmath>

#include "ads/ad_initializer.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/sdk/device.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

float loaderFraction(float progress) {
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

} // namespace rl

namespace rl::screen {

void setActive(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

void quit(World& world) {
    if (sdk::Device* d = sdk::Device::current())
        d->requestQuit();
    else
        world.quitRequested = true;
}

bool internetReachable(World& world) {
    return world.service<sdk::Device>().networkReachable();
}

void applyBannerChoice(bool show) {
    if (show)
        AdInitializer::ShowBannerView();
    else
        AdInitializer::HideBannerView();
}

std::string wholePercent(float fraction) {
    return std::to_string(static_cast<int>(std::floor(fraction * 100.0f))) + "%";
}

Routine localProgressLoader(World& world, std::string sceneName, Ref<GameObject> panel, Ref<Slider> slider,
                            Ref<Text> text) {
    // As the in-game loader does: a name that is no scene of the game goes to the main menu rather
    // than leaving the full-screen panel up for good.
    if (!SceneManager::of(world).hasScene(sceneName)) {
        log::error("loading: no scene \"" + sceneName + "\"; going to the main menu");
        sceneName = "MainMenu";
    }
    setActive(panel, true);
    std::shared_ptr<AsyncOperation> op = SceneManager::of(world).LoadSceneAsync(sceneName);
    while (op && !op->isDone() && !op->failed()) {
        const float v = loaderFraction(op->progress());
        if (slider) slider->value = v;
        if (text) text->text = wholePercent(v);
        co_await NextFrame{};
    }
    // A scene refused as it loads leaves the player on this screen: give it back to them.
    if (!op || op->failed()) setActive(panel, false);
}

} // namespace rl::screen
