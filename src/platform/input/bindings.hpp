#pragma once
// The riding actions and the keys the player gave them. The scenes name their shortcut keys by
// the defaults ("up", "w", "joystick right trigger" for the throttle); a key that is an action's
// default stands for whatever key the player bound to that action's slot, so every riding screen
// follows a rebinding without knowing of it. The "Horizontal" and "Vertical" axes follow the
// steering and throttle actions the same way.
//
// Each action has two keyboard slots and one game controller slot. A key serves one slot at most:
// binding a key another slot holds is refused (the conflict is named), as are the keys the game
// keeps for itself (Escape and B/Back go back, Enter and Tab work the menus, the function keys
// are the window's).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// How the player rides, for the tilt and for the help shown first: the keyboard (the tilt follows
// the steering keys), a game controller (it follows the left stick) or the mouse as the tilt (it
// follows the mouse across the window).
enum class ControlScheme : std::uint8_t { Keyboard, Gamepad, Mouse };
[[nodiscard]] std::string_view schemeName(ControlScheme s); // "keyboard", "gamepad", "mouse"
[[nodiscard]] std::optional<ControlScheme> schemeFromName(std::string_view name);

enum class RideAction : std::uint8_t {
    Accelerate,
    Brake,
    SteerLeft,
    SteerRight,
    HandBrake,
    Nitro,
    Camera,
    ResetBike,
    Lights,
    Pause,
    Count
};
inline constexpr int kRideActions = static_cast<int>(RideAction::Count);
inline constexpr int kBindingSlots = 3; // keyboard, second keyboard key, game controller
inline constexpr int kPadSlot = 2;

struct ActionInfo {
    const char* id;                                  // "accelerate": the store's name of the action
    const char* label;                               // "ACCELERATE": as the options show it
    std::array<const char*, kBindingSlots> defaults; // "" for none
};
[[nodiscard]] const ActionInfo& actionInfo(RideAction a);

class InputBindings {
public:
    InputBindings();

    [[nodiscard]] const std::string& key(RideAction a, int slot) const;
    [[nodiscard]] const std::array<std::string, kBindingSlots>& slots(RideAction a) const {
        return keys_[static_cast<std::size_t>(a)];
    }
    // Why a key cannot take a slot ("W is already ACCELERATE's key"); empty when it can. An empty
    // key (clearing the slot) always can.
    [[nodiscard]] std::string refusal(RideAction a, int slot, std::string_view key) const;
    // Binds when refusal() is empty; returns the refusal otherwise.
    std::string bind(RideAction a, int slot, std::string_view key);
    void resetToDefaults();
    [[nodiscard]] bool isDefault() const;

    // The keys a shortcut listing `keys` answers to: each default key of an action's slot becomes
    // the key bound there (none, when the slot was cleared); an action's game controller key joins
    // a shortcut of that action that lists none. Other keys stay.
    [[nodiscard]] std::vector<std::string> effective(std::span<const std::string> keys) const;
    // The keys of an action now (both keyboard slots and the controller's), bound ones only.
    [[nodiscard]] std::vector<std::string> keysOf(RideAction a) const;
    // Changes with every binding, so users of effective() know when to ask again.
    [[nodiscard]] std::uint64_t generation() const { return generation_; }

    ControlScheme scheme = ControlScheme::Keyboard;

    // Keys the game keeps for itself, and whether a key name is a game controller's.
    [[nodiscard]] static bool reserved(std::string_view key);
    [[nodiscard]] static bool isPadKey(std::string_view key);
    // "W", "UP", "LEFT SHIFT", "PAD A", "PAD RIGHT TRIGGER": a key as the options and help show it.
    [[nodiscard]] static std::string displayName(std::string_view key);

private:
    std::array<std::array<std::string, kBindingSlots>, kRideActions> keys_;
    std::uint64_t generation_ = 1;
};

} // namespace rl
