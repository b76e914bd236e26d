#pragma once
// The desktop runner as the host application of the ad bridge (ad_manager_wp8.hpp): it serves the
// bridge's requests with the simulated networks' overlays, an interstitial with its close button
// and a banner at the bottom of the screen. Only the window installs it; headless nothing is
// registered and the bridge's operations only log.
namespace rl {
class World;
}

namespace rl::sdk {

// Registers the three callbacks; call before the frame loop (it may create the world's networks).
void installDesktopAdHost(World& world);

} // namespace rl::sdk
