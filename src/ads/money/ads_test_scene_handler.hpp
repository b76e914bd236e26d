#pragma once
// Leads from the ad test screen to the ad view test screen, at once.
#include "platform/core/component.hpp"

namespace rl {

class AdsTestSceneHandler : public Component {
public:
    void BackButtonPressed();
};

} // namespace rl
