/*
 * Draws each label centred above its screen point, plate first so that the text lands on top of
 * it. A null draw list draws nothing.
 */
#include "platform/ui/screen_labels.hpp"

#include <imgui.h>

namespace rl::ui {

void drawScreenLabels(void* foregroundDrawList, const std::vector<ScreenLabel>& labels) {
    auto* dl = static_cast<ImDrawList*>(foregroundDrawList);
    if (!dl) return;
    for (const ScreenLabel& l : labels) {
        const char* begin = l.text.data();
        const char* end = begin + l.text.size();
        const ImVec2 size = ImGui::CalcTextSize(begin, end);
        // A 40 by 13 text at 100, 50 starts at 80, 35 and ends 2 pixels above the point.
        const ImVec2 at(l.at.x - size.x * 0.5f, l.at.y - size.y - 2);
        // On a dark plate, so a name reads over sky, road and grass alike.
        dl->AddRectFilled(ImVec2(at.x - 3, at.y - 1), ImVec2(at.x + size.x + 3, at.y + size.y + 1),
                          IM_COL32(0, 0, 0, 150), 3);
        const ImU32 col = ImGui::ColorConvertFloat4ToU32(ImVec4(l.color.r, l.color.g, l.color.b, l.color.a));
        dl->AddText(at, col, begin, end);
    }
}

} // namespace rl::ui
