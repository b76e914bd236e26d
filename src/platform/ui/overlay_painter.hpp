#pragma once
// Plain shapes and texts over everything else, in the UI's own fonts, for the window's overlays that
// are not scene widgets (the replay theatre's bar). Given ImGui's foreground draw list as the UI
// hands it out (ImGuiUi::drawOver); positions in pixels from the top left.
#include <string_view>

#include "platform/core/math.hpp"

namespace rl::ui {

class OverlayPainter {
public:
    explicit OverlayPainter(void* foregroundDrawList) : dl_(foregroundDrawList) {}
    [[nodiscard]] bool ready() const { return dl_ != nullptr; }
    void rect(Vec2 min, Vec2 max, Color c, float rounding = 0);
    void outline(Vec2 min, Vec2 max, Color c, float rounding, float thickness);
    void circle(Vec2 centre, float radius, Color c);
    void line(Vec2 a, Vec2 b, Color c, float thickness);
    // `px` high, in the UI's regular or bold face (the baked size nearest to it).
    void text(Vec2 topLeft, float px, bool bold, Color c, std::string_view s);
    [[nodiscard]] static float textWidth(float px, bool bold, std::string_view s);

private:
    void* dl_;
};

} // namespace rl::ui
