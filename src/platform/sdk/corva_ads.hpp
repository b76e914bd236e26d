#pragma once
// The second ad network, as its SDK presents itself to the game: initialisation with a game
// identifier, readiness and show of video placements with a result callback, and a banner
// placement with a position, show and hide. Callbacks arrive on the main thread at the start of a
// later frame.
//
// Placements: the default video ("video"), "rewardedVideo" and "Banner". A placement is ready a
// load delay after initialisation and again a load delay after each show, unless the simulation
// pins it (`ads second video|rewarded|banner ready|unready`); nothing is ready before
// initialisation.
#include <functional>
#include <string>

namespace rl::sdk::corva {

inline constexpr const char* kDefaultPlacement = "video";
inline constexpr const char* kRewardedPlacement = "rewardedVideo";
inline constexpr const char* kBannerPlacement = "Banner";

enum class ShowResult { Failed, Skipped, Finished };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

struct BannerOptions {
    std::function<void()> showCallback;
    std::function<void()> hideCallback;
};

namespace Advertisement {
void Initialize(const std::string& gameId, bool testMode = false);
bool isInitialized();
bool IsReady(); // the default placement
bool IsReady(const std::string& placementId);
// Shows a placement; one that is not ready answers Failed (when a callback was given).
void Show();
void Show(const std::string& placementId);
void Show(const std::string& placementId, const ShowOptions& options);

namespace Banner {
void SetPosition(BannerPosition position);
BannerPosition position();
// Puts the banner up as soon as its placement is ready.
void Show(const std::string& placementId, const BannerOptions& options = {});
void Hide(bool unloadBanner = false);
bool isShowing();
} // namespace Banner
} // namespace Advertisement

} // namespace rl::sdk::corva
