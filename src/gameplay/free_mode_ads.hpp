#pragma once
// The free-ride scene's repeating ad hook: every 60 s of game time, the place where a free-ride
// ad request belongs. It only logs.
#include "platform/core/component.hpp"

namespace rl {

class FreeModeAds : public Component {
public:
    void Start() override;
    void AdsCall();
};

} // namespace rl
