#pragma once
// The level's back key: loads `BackSceneName` at once, in every state of the level; shortly after
// the level starts, the ad banner is shown or hidden as this scene wants.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class GamePlaySceneBackHandler : public Component {
public:
    std::string BackSceneName = "LevelSelection";
    bool ShowBannerInThisScene = false;

    void Start() override;
    void Update() override;
    void ShowingBannerStatus();
};

} // namespace rl
