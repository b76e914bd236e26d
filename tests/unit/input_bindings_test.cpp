// The riding actions' keys: a scene's shortcut keys (the defaults) stand for what the player bound,
// conflicts and kept keys are refused with a reason, and the axes follow the bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"

using namespace rl;

namespace {
using Keys = std::vector<std::string>;

// The result is compared as a vector, so the order of the keys counts as well as which keys are
// there.
Keys effective(const InputBindings& b, Keys keys) {
    return b.effective(keys);
}
} // namespace

// Slots 0 and 1 hold keyboard keys and slot 2 the controller's. A shortcut that already lists its
// controller button must not get it twice, while one that lists none has it added at the end.
TEST(Bindings, DefaultsLeaveTheScenesKeysAndAddTheControllersWhereAShortcutListsNone) {
    InputBindings b;
    EXPECT_TRUE(b.isDefault());
    EXPECT_EQ(effective(b, {"up", "w", "joystick right trigger"}),
              (Keys{"up", "w", "joystick right trigger"}));
    // The steering buttons list only the keyboard: the stick joins them.
    EXPECT_EQ(effective(b, {"left", "a"}), (Keys{"left", "a", "joystick axis left"}));
    // Keys of no action stay as they are.
    EXPECT_EQ(effective(b, {"t"}), (Keys{"t"}));
}

TEST(Bindings, ARebindingReachesEveryShortcutOfItsSlot) {
    InputBindings b;
    ASSERT_EQ(b.bind(RideAction::Accelerate, 0, "i"), "");
    // The shortcut for steering lists no controller key, so what is bound in slot 2 is what joins
    // it: the d-pad now stands where the stick did.
    ASSERT_EQ(b.bind(RideAction::SteerLeft, 2, "joystick dpad left"), "");
    ASSERT_EQ(b.bind(RideAction::Brake, 1, ""), ""); // cleared
    EXPECT_EQ(effective(b, {"up", "w", "joystick right trigger"}),
              (Keys{"i", "w", "joystick right trigger"}));
    EXPECT_EQ(effective(b, {"left", "a"}), (Keys{"left", "a", "joystick dpad left"}));
    // The cleared slot's "s" disappears from the list; no empty string is left in its place, and
    // the trigger moves up to second.
    EXPECT_EQ(effective(b, {"down", "s", "joystick left trigger"}), (Keys{"down", "joystick left trigger"}));
    EXPECT_FALSE(b.isDefault());
    // Code that keeps anything worked out from the bindings can compare generations to notice a
    // change. The test asks only that the number differs after a reset, not by how much.
    const auto before = b.generation();
    b.resetToDefaults();
    EXPECT_NE(b.generation(), before);
    EXPECT_TRUE(b.isDefault());
    // Only two keys go in, and three come out: the reset brings back the default trigger as well
    // as the keys.
    EXPECT_EQ(effective(b, {"up", "w"}), (Keys{"up", "w", "joystick right trigger"}));
}

TEST(Bindings, RefusalsNameTheReason) {
    InputBindings b;
    struct Case {
        RideAction action;
        int slot;
        const char* key;
        const char* why; // "" when it binds
    };
    // Every row is asked of the same default bindings. The accepted rows at the end cover a key
    // the slot already holds, a free key, a free button and the empty key that clears a slot.
    const Case cases[] = {
        {RideAction::Brake, 0, "w", "W is already ACCELERATE's"},
        {RideAction::Accelerate, 0, "w", "W is already this action's other key"},
        {RideAction::Brake, 0, "escape", "ESCAPE is kept for the menus and the window"},
        {RideAction::Brake, 0, "return", "RETURN is kept for the menus and the window"},
        {RideAction::Brake, 0, "f11", "F11 is kept for the menus and the window"},
        {RideAction::Brake, 2, "joystick button 1", "PAD B is kept for the menus and the window"},
        {RideAction::Brake, 0, "t", "T switches the control mode"},
        {RideAction::Brake, 0, "joystick button 8", "this column takes a key; the controller's is the last"},
        {RideAction::Brake, 2, "b", "this column takes a game controller button"},
        {RideAction::Brake, 2, "joystick button 3", "PAD Y is already CAMERA VIEW's"},
        {RideAction::Brake, 0, "down", ""}, // its own key again
        {RideAction::Brake, 0, "k", ""},
        {RideAction::Brake, 2, "joystick button 8", ""},
        {RideAction::Brake, 0, "", ""},
    };
    // refusal only answers and binds nothing, so the rows do not affect each other, even those
    // that accept "k" or the empty key for Brake.
    for (const Case& c : cases)
        EXPECT_EQ(b.refusal(c.action, c.slot, c.key), c.why) << c.key;
    // A refused binding changes nothing.
    EXPECT_NE(b.bind(RideAction::Brake, 0, "w"), "");
    // Still the default: neither the accepted rows above nor the refused "w" replaced it.
    EXPECT_EQ(b.key(RideAction::Brake, 0), "down");
}

TEST(Bindings, KeysShowAsThePlayerReadsThem) {
    EXPECT_EQ(InputBindings::displayName("up"), "↑");
    EXPECT_EQ(InputBindings::displayName("left shift"), "LEFT SHIFT");
    EXPECT_EQ(InputBindings::displayName("joystick button 0"), "PAD A");
    EXPECT_EQ(InputBindings::displayName("joystick button 7"), "PAD START");
    EXPECT_EQ(InputBindings::displayName("joystick right trigger"), "PAD RT");
    EXPECT_EQ(InputBindings::displayName("joystick axis left"), "PAD STICK LEFT");
    // A cleared slot needs something visible, so the empty key shows as a dash.
    EXPECT_EQ(InputBindings::displayName(""), "-");
}

TEST(Bindings, TheAxesFollowTheBoundKeys) {
    InputState in;
    // Slot 0 held "left", so this takes the arrow away from steering while slot 1 keeps "a".
    ASSERT_EQ(in.bindings().bind(RideAction::SteerLeft, 0, "j"), "");
    in.setKey("left", true);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.0f) << "the arrow no longer steers";
    in.setKey("j", true);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1.0f);
    // J is still held: left gives -1 and D, for right, gives +1, so the opposite keys cancel to 0.
    in.setKey("d", true);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.0f);
    in.setKey("w", true);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.0f);
    // W is still down and would give 1 by itself; the result must be -0.4, neither 1 nor the sum
    // 0.6.
    in.setAxis("Vertical", -0.4f); // a stick's value wins over the keys
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.4f);
}

// Each scheme's name must lead back to the same scheme, and an unknown name gives an empty
// optional rather than some default scheme.
TEST(Bindings, SchemesByName) {
    for (ControlScheme s : {ControlScheme::Keyboard, ControlScheme::Gamepad, ControlScheme::Mouse})
        EXPECT_EQ(schemeFromName(schemeName(s)), s);
    EXPECT_FALSE(schemeFromName("joystick").has_value());
}
