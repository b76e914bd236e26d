#pragma once
// What the simulated ad networks show in the window, as plain data, and its drawing and clicks.
//
// The window runner, once per frame after the game's UI:
//     rl::sdk::AdOverlayState s = rl::sdk::adOverlayState(world);
//     rl::sdk::drawAdOverlay(ImGui::GetForegroundDrawList(), s, screenSize);
// and for a mouse button press (or a touch) at pixel p (origin top-left, as SDL reports it):
//     if (rl::sdk::adOverlayClick(world, p, screenSize)) { /* consumed: not passed to the game */ }
// While `s.blocksInput()` the full-screen ad covers the game: pass no pointer input to it.
#include <optional>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/sdk/ad_networks.hpp"

struct ImDrawList;

namespace rl {
class World;
}

namespace rl::sdk {

struct AdOverlayState {
    struct Fullscreen {
        AdFormat format = AdFormat::FirstInterstitial;
        float duration = 0;  // 0: a still ad with a close button
        float remaining = 0; // seconds left of a video
    };
    struct Banner {
        AdFormat format = AdFormat::FirstBanner;
        Vec2 size{320, 50};
        BannerAnchor anchor = BannerAnchor::TopLeft;
    };
    std::optional<Fullscreen> fullscreen;
    std::vector<Banner> banners; // drawn in this order (the game puts both at the top left)

    [[nodiscard]] bool blocksInput() const { return fullscreen.has_value(); }
    [[nodiscard]] bool empty() const { return !fullscreen && banners.empty(); }
};

// Rectangles in pixels, origin top-left.
struct AdRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    [[nodiscard]] bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
};

struct AdOverlayLayout {
    AdRect card;                 // the full-screen ad's picture
    std::optional<AdRect> close; // a still ad's close button
    std::optional<AdRect> skip;  // a video's skip button
    std::optional<AdRect> progress;
    std::vector<AdRect> banners;
    std::vector<AdRect> bannerClose;
};

[[nodiscard]] AdOverlayState adOverlayState(World& world);
[[nodiscard]] AdOverlayLayout adOverlayLayout(const AdOverlayState& state, Vec2 screenSize);
// Draws with Dear ImGui draw lists; needs a current ImGui context with a font.
void drawAdOverlay(ImDrawList* drawList, const AdOverlayState& state, Vec2 screenSize);
// A press at `point`: the close or skip button of the full-screen ad, or a banner's close box.
// True when the overlay took the press (any press while a full-screen ad is up).
bool adOverlayClick(World& world, Vec2 point, Vec2 screenSize);

} // namespace rl::sdk
