#pragma once
// Opens the ad test screen from the main menu.
#include "platform/core/component.hpp"

namespace rl {

class MainMenuHandler : public Component {
public:
    void LoadAdsTestSceneWithLoadingScreen();
};

} // namespace rl
