#pragma once
// The game's side of the ad bridge: on a build whose host application serves the ads, an
// interstitial or the banner is asked for through these class-wide operations, which call the
// callbacks the host registered with AdManagerWP8. Without a host they only write their log lines.
// The component itself does nothing; it is there so that scene buttons can reach the operations.
#include <string>

#include "platform/core/component.hpp"

namespace rl {

class SorelWP8 : public Component {
public:
    // The publisher identifier handed to the host's interstitial callback; the host sets it.
    static std::string pubID;

    static void showSorelInterstitial();
    static void hideBanner();
    static void showBanner();
};

} // namespace rl
