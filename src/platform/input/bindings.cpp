/*
 * Keeps the keys each riding action answers to, filled from the defaults in kActions and changed
 * one slot at a time. A change goes through bind(), which asks refusal() first and writes only
 * when no reason comes back, so no key ends up in two slots. Readers go through effective(), which
 * takes the default names a screen lists and returns the keys now bound in their place.
 * generation_ rises with each change, so a result kept from effective() can be told to be stale.
 * Key names are compared exactly, in the lower-case spelling of the table.
 */
#include "platform/input/bindings.hpp"

#include <algorithm>
#include <cctype>

namespace rl {
namespace {

// The riding controls' keys as the riding screens give them (docs/controls.md).
constexpr std::array<ActionInfo, kRideActions> kActions = {{
    {"accelerate", "ACCELERATE", {"up", "w", "joystick right trigger"}},
    {"brake", "BRAKE / REVERSE", {"down", "s", "joystick left trigger"}},
    {"left", "STEER LEFT", {"left", "a", "joystick axis left"}},
    {"right", "STEER RIGHT", {"right", "d", "joystick axis right"}},
    {"handbrake", "HAND BRAKE", {"space", "", "joystick button 0"}},
    {"nitro", "NITRO", {"left shift", "right shift", "joystick button 2"}},
    {"camera", "CAMERA VIEW", {"c", "", "joystick button 3"}},
    {"reset", "RESET THE BIKE", {"r", "", "joystick button 4"}},
    {"lights", "POLICE LIGHTS", {"l", "", "joystick button 5"}},
    {"pause", "PAUSE", {"p", "", "joystick button 7"}},
}};

// Keys some screen uses for something of its own: binding them would make one press do two things.
struct Fixed {
    const char* key;
    // Follows the key's display name in a refusal: "t" gives "T switches the control mode".
    const char* use;
};
constexpr Fixed kFixedKeys[] = {
    {"t", "switches the control mode"}, {"g", "resets the bike"},     {"e", "switches the police lights"},
    {"page up", "shifts up"},           {"page down", "shifts down"},
};

std::string upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char first.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Keyboard leaves the switch instead of returning, so a value outside the enum also reads as
// "keyboard".
std::string_view schemeName(ControlScheme s) {
    switch (s) {
    case ControlScheme::Gamepad:
        return "gamepad";
    case ControlScheme::Mouse:
        return "mouse";
    case ControlScheme::Keyboard:
        break;
    }
    return "keyboard";
}

// Compares against schemeName(), so the spellings live in one place; a new scheme must join the
// list here to be found. The match is exact: "Mouse" gives nullopt.
std::optional<ControlScheme> schemeFromName(std::string_view name) {
    for (ControlScheme s : {ControlScheme::Keyboard, ControlScheme::Gamepad, ControlScheme::Mouse})
        if (schemeName(s) == name) return s;
    return std::nullopt;
}

// The enum value is the row number, so the rows of kActions must stay in RideAction order. Count
// is not an action and must not be passed.
const ActionInfo& actionInfo(RideAction a) {
    return kActions[static_cast<std::size_t>(a)];
}

InputBindings::InputBindings() {
    resetToDefaults();
}

// The slot is clamped (-1 reads slot 0, 7 reads the controller's), but the action is not checked.
// The reference shows later rebindings of the same slot.
const std::string& InputBindings::key(RideAction a, int slot) const {
    return keys_[static_cast<std::size_t>(a)]
                [static_cast<std::size_t>(std::clamp(slot, 0, kBindingSlots - 1))];
}

bool InputBindings::isPadKey(std::string_view key) {
    return key.starts_with("joystick ");
}

// The letter "f" alone is too short for the last test and stays free to bind, while "f5" and "f12"
// are reserved.
bool InputBindings::reserved(std::string_view k) {
    if (k == "escape" || k == "return" || k == "enter" || k == "tab") return true;
    if (k == "joystick button 1" || k == "joystick button 6") return true; // B and Back go back
    // The function keys belong to the window.
    return k.size() >= 2 && k.size() <= 3 && k[0] == 'f' && std::isdigit(static_cast<unsigned char>(k[1]));
}

// The first reason found is the one shown: reserved keys, then the wrong column, then keys with a
// fixed use, then conflicts with other slots. An empty key leaves before all of these, so clearing
// a slot never conflicts with another cleared one.
std::string InputBindings::refusal(RideAction a, int slot, std::string_view k) const {
    if (k.empty()) return {};
    const std::string name = displayName(k);
    if (reserved(k)) return name + " is kept for the menus and the window";
    if (slot == kPadSlot && !isPadKey(k)) return "this column takes a game controller button";
    if (slot != kPadSlot && isPadKey(k)) return "this column takes a key; the controller's is the last";
    for (const Fixed& f : kFixedKeys)
        if (k == f.key) return name + " " + f.use;
    for (int b = 0; b < kRideActions; ++b)
        for (int t = 0; t < kBindingSlots; ++t) {
            // The slot being changed is no conflict with itself, so giving it the key it already
            // holds is accepted.
            if (b == static_cast<int>(a) && t == slot) continue;
            if (keys_[static_cast<std::size_t>(b)][static_cast<std::size_t>(t)] != k) continue;
            if (b == static_cast<int>(a)) return name + " is already this action's other key";
            return name + " is already " + kActions[static_cast<std::size_t>(b)].label + "'s";
        }
    return {};
}

std::string InputBindings::bind(RideAction a, int slot, std::string_view k) {
    std::string why = refusal(a, slot, k);
    if (!why.empty()) return why;
    std::string& cell = keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(std::clamp(slot, 0, 2))];
    // Binding the same key again leaves generation_ alone, so callers do not rebuild their lists
    // for nothing.
    if (cell != k) {
        cell = std::string(k);
        ++generation_;
    }
    return {};
}

// Counts as a change even if the keys were the defaults already. The control scheme is left as it
// is.
void InputBindings::resetToDefaults() {
    for (int a = 0; a < kRideActions; ++a)
        for (int s = 0; s < kBindingSlots; ++s)
            keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)] =
                kActions[static_cast<std::size_t>(a)].defaults[static_cast<std::size_t>(s)];
    ++generation_;
}

bool InputBindings::isDefault() const {
    for (int a = 0; a < kRideActions; ++a)
        for (int s = 0; s < kBindingSlots; ++s)
            if (keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)] !=
                kActions[static_cast<std::size_t>(a)].defaults[static_cast<std::size_t>(s)])
                return false;
    return true;
}

// With "i" bound in place of "up", a shortcut listing {"up", "w"} gives {"i", "w", "joystick right
// trigger"}: two names are translated, and the controller key is added because the list had none
// for that action.
std::vector<std::string> InputBindings::effective(std::span<const std::string> keys) const {
    std::vector<std::string> out;
    std::array<bool, kRideActions> seen{}, padListed{};
    auto add = [&out](const std::string& k) {
        // Drops cleared slots and keeps the first of any duplicates, so the result follows the
        // caller's order.
        if (!k.empty() && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    };
    for (const std::string& k : keys) {
        bool mapped = false;
        for (int a = 0; a < kRideActions && !mapped; ++a)
            for (int s = 0; s < kBindingSlots && !mapped; ++s) {
                const char* d = kActions[static_cast<std::size_t>(a)].defaults[static_cast<std::size_t>(s)];
                // An unused default is "" and must not match, or an empty name in the list would
                // be taken for an action's key.
                if (*d == '\0' || k != d) continue;
                mapped = true;
                seen[static_cast<std::size_t>(a)] = true;
                // Noted even if that slot is now cleared; the closing loop has nothing to add for
                // an action whose controller key was listed.
                if (s == kPadSlot) padListed[static_cast<std::size_t>(a)] = true;
                add(keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)]);
            }
        if (!mapped) add(k);
    }
    for (int a = 0; a < kRideActions; ++a)
        if (seen[static_cast<std::size_t>(a)] && !padListed[static_cast<std::size_t>(a)])
            add(keys_[static_cast<std::size_t>(a)][kPadSlot]);
    return out;
}

// Slot order is kept, but cleared slots leave no gap, so a position in the result is not a slot
// number. With all three cleared it is empty.
std::vector<std::string> InputBindings::keysOf(RideAction a) const {
    std::vector<std::string> out;
    for (const std::string& k : keys_[static_cast<std::size_t>(a)])
        if (!k.empty()) out.push_back(k);
    return out;
}

std::string InputBindings::displayName(std::string_view k) {
    if (k.empty()) return "-";
    if (k == "up") return "\xE2\x86\x91";    // ↑
    if (k == "down") return "\xE2\x86\x93";  // ↓
    if (k == "left") return "\xE2\x86\x90";  // ←
    if (k == "right") return "\xE2\x86\x92"; // →
    if (k.starts_with("joystick button ")) {
        static constexpr const char* kPad[] = {"A",  "B",    "X",     "Y",       "LB",
                                               "RB", "BACK", "START", "L-STICK", "R-STICK"};
        // "joystick button " is 16 characters long. Only a single digit has a name in kPad;
        // "joystick button 12" falls through and shows as "JOYSTICK BUTTON 12".
        const std::string_view n = k.substr(16);
        if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return std::string("PAD ") + kPad[n[0] - '0'];
    }
    if (k == "joystick left trigger") return "PAD LT";
    if (k == "joystick right trigger") return "PAD RT";
    if (k.starts_with("joystick dpad ")) return "PAD D-PAD " + upper(k.substr(14));
    if (k.starts_with("joystick axis ")) return "PAD STICK " + upper(k.substr(14));
    return upper(k);
}

} // namespace rl
