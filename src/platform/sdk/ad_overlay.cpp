/*
 * Turns the state of the ad networks into a picture and routes presses back to them.
 * adOverlayState copies what is on screen into plain data, adOverlayLayout computes the rectangles
 * from that copy and the screen size, and both drawAdOverlay and adOverlayClick use that same
 * layout, so the buttons react where they are drawn. Banners keep one index across the state, its
 * layout and the list of slots, and a full-screen ad takes precedence over them in drawing and in
 * clicks.
 */
#include "platform/sdk/ad_overlay.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/world.hpp"

namespace rl::sdk {

namespace {
constexpr float kButton = 44; // close and skip buttons, pixels
constexpr float kBannerClose = 18;

// Duration alone separates the two kinds of full-screen ad: a video gets a skip button and a
// progress bar, a still ad gets a close button.
bool isVideo(const AdOverlayState::Fullscreen& f) {
    return f.duration > 0;
}

const char* networkLabel(AdFormat f) {
    switch (f) {
    case AdFormat::FirstInterstitial:
    case AdFormat::FirstBanner:
    case AdFormat::FirstRewarded:
        return "Sorel Ads";
    case AdFormat::SecondVideo:
    case AdFormat::SecondRewarded:
    case AdFormat::SecondBanner:
        return "Corva Ads";
    }
    return "";
}

ImVec2 iv(Vec2 v) {
    return ImVec2(v.x, v.y);
}
} // namespace

AdOverlayState adOverlayState(World& world) {
    AdOverlayState s;
    // Only looks the networks up, so drawing or clicking does not create them in a world that has
    // not needed them.
    AdNetworks* n = world.findService<AdNetworks>();
    if (n == nullptr) return s;
    if (const auto& f = n->fullscreen())
        s.fullscreen = AdOverlayState::Fullscreen{f->format, f->duration, f->remaining};
    for (const auto& b : n->visibleBanners())
        s.banners.push_back({b->format, b->size, b->anchor});
    return s;
}

AdOverlayLayout adOverlayLayout(const AdOverlayState& state, Vec2 screen) {
    AdOverlayLayout l;
    if (state.fullscreen) {
        // The card takes 80% of the screen, centred, but at least 200 by 150 pixels. A 480 by 800
        // screen gives 384 by 640, from (48, 80) to (432, 720); a screen width of 240 would give
        // 192, so 200 is used.
        const float w = std::max(200.0f, screen.x * 0.8f);
        const float h = std::max(150.0f, screen.y * 0.8f);
        l.card.min = {(screen.x - w) * 0.5f, (screen.y - h) * 0.5f};
        l.card.max = {l.card.min.x + w, l.card.min.y + h};
        if (isVideo(*state.fullscreen)) {
            // On a 480 by 800 screen the skip button spans (292, 668) to (424, 712): three button
            // widths wide and 8 pixels in from the card's corner.
            l.skip = AdRect{{l.card.max.x - 3 * kButton - 8, l.card.max.y - kButton - 8},
                            {l.card.max.x - 8, l.card.max.y - 8}};
            // The bar is 8 pixels high and ends 16 pixels left of the skip button: (64, 652) to
            // (276, 660) on the same screen.
            l.progress = AdRect{{l.card.min.x + 16, l.card.max.y - kButton - 24},
                                {l.card.max.x - 3 * kButton - 24, l.card.max.y - kButton - 16}};
        } else {
            l.close = AdRect{{l.card.max.x - kButton - 8, l.card.min.y + 8},
                             {l.card.max.x - 8, l.card.min.y + 8 + kButton}};
        }
    }
    for (const auto& b : state.banners) {
        // The origin is top-left, so TopLeft needs no offset. A 320 by 50 banner at BottomCenter
        // of a 480 by 800 screen starts at (80, 750).
        Vec2 at{0, 0};
        switch (b.anchor) {
        case BannerAnchor::TopLeft:
            break;
        case BannerAnchor::TopCenter:
            at.x = (screen.x - b.size.x) * 0.5f;
            break;
        case BannerAnchor::TopRight:
            at.x = screen.x - b.size.x;
            break;
        case BannerAnchor::BottomLeft:
            at.y = screen.y - b.size.y;
            break;
        case BannerAnchor::BottomCenter:
            at = {(screen.x - b.size.x) * 0.5f, screen.y - b.size.y};
            break;
        case BannerAnchor::BottomRight:
            at = {screen.x - b.size.x, screen.y - b.size.y};
            break;
        case BannerAnchor::Center:
            at = (screen - b.size) * 0.5f;
            break;
        }
        AdRect r{at, at + b.size};
        l.banners.push_back(r);
        // One close box per banner, pushed in step so that both lists share an index. A 320 by 50
        // banner at the origin gets (300, 2) to (318, 20).
        l.bannerClose.push_back(
            AdRect{{r.max.x - kBannerClose - 2, r.min.y + 2}, {r.max.x - 2, r.min.y + 2 + kBannerClose}});
    }
    return l;
}

void drawAdOverlay(ImDrawList* dl, const AdOverlayState& state, Vec2 screen) {
    if (dl == nullptr || state.empty()) return;
    const AdOverlayLayout l = adOverlayLayout(state, screen);
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const ImU32 dim = IM_COL32(200, 200, 200, 255);

    // Banners go first, so the dimming layer of a full-screen ad, drawn later, covers them.
    for (std::size_t i = 0; i < l.banners.size(); ++i) {
        const AdRect& r = l.banners[i];
        const bool first = state.banners[i].format == AdFormat::FirstBanner;
        dl->AddRectFilled(iv(r.min), iv(r.max),
                          first ? IM_COL32(30, 90, 160, 235) : IM_COL32(150, 60, 30, 235));
        dl->AddRect(iv(r.min), iv(r.max), white);
        const std::string text = std::string("Ad  ") + networkLabel(state.banners[i].format);
        dl->AddText(ImVec2(r.min.x + 10, r.min.y + 16), white, text.c_str());
        const AdRect& c = l.bannerClose[i];
        dl->AddRectFilled(iv(c.min), iv(c.max), IM_COL32(0, 0, 0, 160));
        dl->AddLine(ImVec2(c.min.x + 4, c.min.y + 4), ImVec2(c.max.x - 4, c.max.y - 4), white, 2);
        dl->AddLine(ImVec2(c.max.x - 4, c.min.y + 4), ImVec2(c.min.x + 4, c.max.y - 4), white, 2);
    }

    if (!state.fullscreen) return;
    const auto& f = *state.fullscreen;
    dl->AddRectFilled(ImVec2(0, 0), iv(screen), IM_COL32(0, 0, 0, 200));
    const bool firstNet = f.format == AdFormat::FirstInterstitial || f.format == AdFormat::FirstRewarded;
    dl->AddRectFilled(iv(l.card.min), iv(l.card.max),
                      firstNet ? IM_COL32(25, 70, 130, 255) : IM_COL32(120, 45, 25, 255), 8);
    dl->AddRect(iv(l.card.min), iv(l.card.max), white, 8, 0, 2);

    const char* title = f.format == AdFormat::FirstInterstitial ? "Advertisement"
                        : f.format == AdFormat::SecondVideo     ? "Video advertisement"
                                                                : "Watch to earn your reward";
    dl->AddText(ImVec2(l.card.min.x + 24, l.card.min.y + 24), white, title);
    dl->AddText(ImVec2(l.card.min.x + 24, l.card.min.y + 48), dim, networkLabel(f.format));
    // The ad's "picture": a large mark in the middle of the card.
    if (ImFont* font = ImGui::GetFont()) {
        const char* mark = "AD";
        const float size = std::min(l.card.max.y - l.card.min.y, l.card.max.x - l.card.min.x) * 0.3f;
        // A wrap width of 0 turns wrapping off, so this measures the mark as one line; half the
        // extent is then subtracted to centre it.
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, mark);
        const ImVec2 centre((l.card.min.x + l.card.max.x) * 0.5f, (l.card.min.y + l.card.max.y) * 0.5f);
        dl->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f),
                    IM_COL32(255, 255, 255, 60), mark);
    }

    if (l.close) {
        const AdRect& c = *l.close;
        dl->AddRectFilled(iv(c.min), iv(c.max), IM_COL32(0, 0, 0, 180), 6);
        dl->AddLine(ImVec2(c.min.x + 12, c.min.y + 12), ImVec2(c.max.x - 12, c.max.y - 12), white, 3);
        dl->AddLine(ImVec2(c.max.x - 12, c.min.y + 12), ImVec2(c.min.x + 12, c.max.y - 12), white, 3);
    }
    if (l.progress) {
        const AdRect& p = *l.progress;
        // With 2 of 5 seconds left the filled part is 0.6. The clamp keeps the bar inside its
        // frame.
        const float done = f.duration > 0 ? std::clamp(1.0f - f.remaining / f.duration, 0.0f, 1.0f) : 1.0f;
        dl->AddRectFilled(iv(p.min), iv(p.max), IM_COL32(0, 0, 0, 160), 3);
        dl->AddRectFilled(iv(p.min), ImVec2(p.min.x + (p.max.x - p.min.x) * done, p.max.y),
                          IM_COL32(240, 200, 40, 255), 3);
        char count[64];
        // Rounded up, so 1.2 seconds reads as 2 and zero appears only once the countdown is over.
        const int secs = static_cast<int>(std::ceil(f.remaining));
        if (f.format == AdFormat::SecondVideo)
            std::snprintf(count, sizeof count, "Video ends in %d s", secs);
        else
            std::snprintf(count, sizeof count, secs > 0 ? "Reward in %d s" : "Reward earned", secs);
        dl->AddText(ImVec2(p.min.x, p.min.y - 22), white, count);
    }
    if (l.skip) {
        const AdRect& s = *l.skip;
        dl->AddRectFilled(iv(s.min), iv(s.max), IM_COL32(0, 0, 0, 180), 6);
        dl->AddText(ImVec2(s.min.x + 14, s.min.y + 14), white, f.remaining > 0 ? "Skip" : "Close");
    }
}

bool adOverlayClick(World& world, Vec2 point, Vec2 screen) {
    AdNetworks* n = world.findService<AdNetworks>();
    if (n == nullptr) return false;
    const AdOverlayState state = adOverlayState(world);
    const AdOverlayLayout l = adOverlayLayout(state, screen);
    if (state.fullscreen) {
        if (l.close && l.close->contains(point)) n->close();
        // A video whose countdown ran out counts as watched.
        if (l.skip && l.skip->contains(point)) state.fullscreen->remaining > 0 ? n->skip() : n->finish();
        // Even a press outside the buttons is consumed, so nothing under the ad receives it.
        return true;
    }
    // The slots come from the same query as the layout, with nothing changed in between, so index
    // i means the same banner in both.
    const auto slots = n->visibleBanners();
    // The banner drawn last is on top.
    for (std::size_t i = std::min(l.bannerClose.size(), slots.size()); i-- > 0;)
        if (l.bannerClose[i].contains(point)) return n->closeBanner(slots[i]);
    for (const AdRect& r : l.banners)
        if (r.contains(point)) return true; // a press on a banner stays with the banner
    return false;
}

} // namespace rl::sdk
