#pragma once
// What the menu screens do to the world beyond their own widgets: quitting, the banner step of the
// back-key family, the connection check, and the screen-local progress loader. Scenes change
// through the scene manager (platform/scene/scene_manager.hpp).
#include <string>

#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class World;
class GameObject;
class Slider;
class Text;

// An asynchronous load's progress as the loading bars show it: progress / 0.9 clamped to 0..1 (a
// load waits at 0.9 to be switched in).
float loaderFraction(float progress);

namespace screen {

void setActive(const Ref<GameObject>& object, bool on);
// Asks the game to end.
void quit(World& world);
bool internetReachable(World& world);
// Shows the ad banner when `show`, hides it otherwise.
void applyBannerChoice(bool show);

// The selection screens' own progress loader: activates `panel`, begins the asynchronous load in
// `world` and, once per frame until the scene switches in, shows progress / 0.9 on `slider` and as
// a whole percentage in `text`.
Routine localProgressLoader(World& world, std::string sceneName, Ref<GameObject> panel, Ref<Slider> slider,
                            Ref<Text> text);

// A loader fraction (0..1) as a whole percentage, rounded down ("33%").
std::string wholePercent(float fraction);

} // namespace screen
} // namespace rl
