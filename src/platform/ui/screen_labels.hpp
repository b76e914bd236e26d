#pragma once
// Short texts at pixel positions over everything else: the names a debug or designer view puts
// beside what it draws in the world. Given ImGui's foreground draw list as the UI hands it out.
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace rl::ui {

struct ScreenLabel {
    Vec2 at{0, 0};         // pixels from the top-left: the text is centred above this point
    std::string_view text; // must outlive the call
    Color color;
};

void drawScreenLabels(void* foregroundDrawList, const std::vector<ScreenLabel>& labels);

} // namespace rl::ui
