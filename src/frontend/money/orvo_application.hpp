#pragma once
// Scene changes through the in-game loading screen, and the progress loader the loading screens
// share: load in the background, show progress / 0.9 on a bar and as a percentage every frame.
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class GameObject;
class Slider;
class Text;
class World;

class OrvoApplication {
public:
    OrvoApplication() = delete;
    // Goes to `name` through the in-game loading screen (of the current world): the name is kept
    // under "OrvoSceneToLoadName" and the loading screen's scene loads for the next frame.
    static void LoadLevel(const std::string& name);
};

// The loading screens' member of the progress-loader family: begins the load in `world`, then
// activates `screen`, then once per frame shows the progress until the new scene replaces the
// screen.
Routine progressLoader(World& world, std::string sceneName, Ref<GameObject> screen, Ref<Slider> bar,
                       Ref<Text> percentText);

// A loader fraction (loaderFraction, shared/screen_actions.hpp) as a percentage in the default float
// form ("33.33334%").
std::string loaderPercentText(float fraction);

// The spinner step shared by both loading screens: 10 degrees clockwise a frame.
void spinIndicator(float& z, GameObject* indicator);

} // namespace rl
