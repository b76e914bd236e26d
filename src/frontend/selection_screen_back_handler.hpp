#pragma once
// A selection screen's back key loads the scene named here (the main menu unless the scene says
// otherwise); shortly after the screen starts, the ad banner is shown or hidden as this scene
// wants.
#include "shared/scene_back_handler.hpp"

namespace rl {

class SelectionScreenBackHandler : public SceneBackHandler {
public:
    SelectionScreenBackHandler();
};

} // namespace rl
