#pragma once
// The level's back key: loads `BackSceneName` (the level selection unless the scene says
// otherwise), in every state of the level; shortly after the level starts, the ad banner is shown
// or hidden as this scene wants.
#include "shared/scene_back_handler.hpp"

namespace rl {

class GamePlaySceneBackHandler : public SceneBackHandler {
public:
    GamePlaySceneBackHandler();
};

} // namespace rl
