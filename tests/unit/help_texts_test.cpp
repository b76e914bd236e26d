// The help's and the first ride's words follow the player's keys and control scheme.
#include <gtest/gtest.h>

#include <string>

#include "frontend/help_panel.hpp"
#include "frontend/ride_hint.hpp"
#include "platform/input/bindings.hpp"

using namespace rl;

namespace {
// The expected parts end with "\n" where the whole list of keys matters: "ACCELERATE:  I\n"
// matches only if nothing such as " or W" follows the I.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(HelpTexts, TheKeyboardPageListsEveryActionWithItsKeys) {
    InputBindings b;
    const std::string page = HelpPanel::ridingText(HelpPanel::Device::Keyboard, b);
    EXPECT_TRUE(has(page, "ACCELERATE:  ↑ or W\n")) << page;
    EXPECT_TRUE(has(page, "NITRO:  LEFT SHIFT or RIGHT SHIFT\n")) << page;
    EXPECT_TRUE(has(page, "PAUSE:  P\n")) << page;
    EXPECT_FALSE(has(page, "PAD")) << "the keyboard's page shows no controller buttons";
    // bind answers "" when it binds and a reason when it refuses, so these asserts stop the test
    // before the page is checked against keys that were not set.
    ASSERT_EQ(b.bind(RideAction::Accelerate, 0, "i"), "");
    ASSERT_EQ(b.bind(RideAction::Accelerate, 1, ""), "");
    EXPECT_TRUE(has(HelpPanel::ridingText(HelpPanel::Device::Keyboard, b), "ACCELERATE:  I\n"));
    // Clearing slot 0 is enough to leave CAMERA VIEW without a keyboard key; the page then points
    // to OPTIONS rather than ending in a blank.
    ASSERT_EQ(b.bind(RideAction::Camera, 0, ""), "");
    EXPECT_TRUE(
        has(HelpPanel::ridingText(HelpPanel::Device::Keyboard, b), "CAMERA VIEW:  (none: see OPTIONS)\n"));
}

TEST(HelpTexts, TheControllerPageShowsTheButtons) {
    InputBindings b;
    const std::string page = HelpPanel::ridingText(HelpPanel::Device::Controller, b);
    EXPECT_TRUE(has(page, "ACCELERATE:  PAD RT\n")) << page;
    EXPECT_TRUE(has(page, "PAUSE:  PAD START\n")) << page;
    EXPECT_TRUE(has(HelpPanel::menusText(HelpPanel::Device::Controller), "B (or BACK)"));
}

TEST(HelpTexts, TheFirstRideHintSpeaksTheSchemesKeys) {
    InputBindings b;
    EXPECT_EQ(RideHint::textFor(b),
              "Hold ↑ to ride, ← → to steer, P to pause. HOW TO RIDE is on the pause panel.");
    // The same bindings serve the whole test: only the scheme changes here, and the hint turns to
    // the controller's names.
    b.scheme = ControlScheme::Gamepad;
    EXPECT_EQ(RideHint::textFor(b), "Hold PAD RT to ride, the left stick to steer, PAD START to pause. HOW "
                                    "TO RIDE is on the pause panel.");
    b.scheme = ControlScheme::Keyboard;
    ASSERT_EQ(b.bind(RideAction::Accelerate, 0, "i"), "");
    // W is still bound in slot 1, yet the hint names just the first key, unlike the help page's "↑
    // or W".
    EXPECT_EQ(RideHint::textFor(b),
              "Hold I to ride, ← → to steer, P to pause. HOW TO RIDE is on the pause panel.");
    b.scheme = ControlScheme::Mouse;
    EXPECT_EQ(RideHint::textFor(b),
              "Hold GAS to ride, press < and > to steer, II to pause. HOW TO RIDE is on the pause panel.");
}
