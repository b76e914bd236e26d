// The window's frame cap: from the command line when given, else the display's refresh rate, 60
// when the display tells none; 0 means no cap.
#include <gtest/gtest.h>

#include <optional>

#include "app/frame_pacing.hpp"

using rl::app::FramePacer;

TEST(FramePacing, TheCapComesFromTheOptionElseTheDisplay) {
    struct Case {
        std::optional<int> option;
        int displayHz;
        int cap;
    };
    const Case cases[] = {
        {std::nullopt, 75, 75},
        {std::nullopt, 144, 144},
        {std::nullopt, 0, 60},
        {30, 144, 30},
        {0, 60, 0},
        {-5, 60, 0},
    };
    for (const Case& c : cases) {
        FramePacer p(c.option, c.displayHz);
        EXPECT_EQ(p.capFps(), c.cap) << "option " << c.option.value_or(-1) << ", display " << c.displayHz;
        EXPECT_FALSE(p.idle());
    }
}
