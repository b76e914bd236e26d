#pragma once
// The main menu's back key quits the game; shortly after the menu starts, the ad banner is shown
// or hidden as this scene wants, when the internet is reachable.
#include "platform/core/component.hpp"

namespace rl {

class MainMenuBackHandler : public Component {
public:
    bool ShowBannerInThisScene = false;

    void Start() override;
    void Update() override;
    void ShowingBannerStatus();
};

} // namespace rl
