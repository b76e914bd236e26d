/*
 * Forwards plain shapes and text to an ImGui draw list held as an untyped pointer, converting
 * colours and points on the way. Shapes and text do nothing when that pointer is null. Drawing and
 * measuring text pick their font through the same fontFor, so a measured width matches what is
 * drawn at that size and weight.
 */
#include "platform/ui/overlay_painter.hpp"

#include <imgui.h>

#include <cfloat>

namespace rl::ui {

namespace {

ImU32 u32(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}
ImVec2 v(Vec2 p) {
    return ImVec2(p.x, p.y);
}

// The UI loads its fonts in pairs, regular then bold, smallest first (imgui_ui.cpp); ImGui's own font
// when they are not there.
ImFont* fontFor(float px, bool bold) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->Fonts.Size < 2) return ImGui::GetFont();
    int best = 0;
    // Keeps the last regular font at most 15% larger than px, so the smallest-first order matters.
    // With sizes 16 and 24, px 21 allows 24.15 and takes 24, while px 20 allows 23 and stays at
    // 16.
    for (int i = 0; i + 1 < atlas->Fonts.Size; i += 2)
        if (atlas->Fonts[i]->FontSize <= px * 1.15f) best = i;
    return atlas->Fonts[best + (bold ? 1 : 0)];
}

} // namespace

void OverlayPainter::rect(Vec2 min, Vec2 max, Color c, float rounding) {
    if (dl_) static_cast<ImDrawList*>(dl_)->AddRectFilled(v(min), v(max), u32(c), rounding);
}

void OverlayPainter::outline(Vec2 min, Vec2 max, Color c, float rounding, float thickness) {
    if (dl_) static_cast<ImDrawList*>(dl_)->AddRect(v(min), v(max), u32(c), rounding, 0, thickness);
}

void OverlayPainter::circle(Vec2 centre, float radius, Color c) {
    if (dl_) static_cast<ImDrawList*>(dl_)->AddCircleFilled(v(centre), radius, u32(c));
}

void OverlayPainter::line(Vec2 a, Vec2 b, Color c, float thickness) {
    if (dl_) static_cast<ImDrawList*>(dl_)->AddLine(v(a), v(b), u32(c), thickness);
}

void OverlayPainter::text(Vec2 topLeft, float px, bool bold, Color c, std::string_view s) {
    if (dl_)
        static_cast<ImDrawList*>(dl_)->AddText(fontFor(px, bold), px, v(topLeft), u32(c), s.data(),
                                               s.data() + s.size());
}

// Static, so it needs no draw list, only an ImGui context; without one the width is 0.
float OverlayPainter::textWidth(float px, bool bold, std::string_view s) {
    if (!ImGui::GetCurrentContext()) return 0;
    return fontFor(px, bold)->CalcTextSizeA(px, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
}

} // namespace rl::ui
