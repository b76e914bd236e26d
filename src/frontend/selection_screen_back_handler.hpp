#pragma once
// A selection screen's back key loads the scene named here at once; shortly after the screen
// starts, the ad banner is shown or hidden as this scene wants.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class SelectionScreenBackHandler : public Component {
public:
    std::string BackSceneName = "MainMenu";
    bool ShowBannerInThisScene = false;

    void Start() override;
    void Update() override;
    void ShowingBannerStatus();
};

} // namespace rl
