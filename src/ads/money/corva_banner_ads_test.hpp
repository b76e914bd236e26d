#pragma once
// The second ad network's banner on its own, for the ad view test screen: the network starts with
// this screen's game identifier, and two buttons put its banner up (once its placement is ready)
// and take it down.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class CorvaBannerAds_Test : public Component {
public:
    CorvaBannerAds_Test();

    // Designer fields.
    std::string gameId; // the build's second-network game identifier unless the scene says another
    std::string placementId = "Banner";
    bool testMode = true;

    void Start() override;

    // Each press begins its own wait: every 0.5 s it asks whether the placement is ready, then puts
    // the banner up at the top left and ends.
    void ShowCorvaBannerButtonOnClick();
    // Takes the banner down without unloading it.
    void HideCorvaBannerButtonOnClick();

private:
    Routine showWhenReady();
};

} // namespace rl
